#pragma once
#include "zcs/ads/RendererView.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zcs {

class IdentitySessionBase;

// The cloud client's entry point for adverts: declares placements, shows and hides them, reports
// host-drawn clicks and impressions and tells its listeners of states and rewards. Every call
// goes to the ads manager; host thread only. Exceptions of the manager pass through.
class Ads {
public:
    enum State : int32_t { HIDDEN = 0, SHOWN = 1, EXPANDED = 2, READY = 3, NOT_READY = 4 };
    enum RewardResult : int32_t { NOT_EARNED = 0, EARNED = 1, CONFIRMED = 2, NOT_CONFIRMED = 3 };
    using Renderer = ads::RendererView::Renderer;
    using StateListener = std::function<void(const std::string&, State)>;
    using SizeListener = std::function<void(const std::string&, int32_t, int32_t)>;
    // (placement, action) -> whether the handler took the action.
    using UrlHandler = std::function<bool(const std::string&, const std::string&)>;
    using RewardListener = std::function<void(const std::string&, RewardResult, const std::string&)>;
    using Map = std::map<std::string, std::string>;

    // Throws zcs::Exception for a null identity.
    explicit Ads(std::shared_ptr<IdentitySessionBase> _identity);
    ~Ads();
    Ads(const Ads&) = delete;
    Ads& operator=(const Ads&) = delete;

    void load(const std::string& _placement);
    void load(const std::string& _placement, Renderer _renderer);
    void loadInRect(const std::string& _placement, int32_t _x, int32_t _y, int32_t _width, int32_t _height);
    void loadInRelativeRect(const std::string& _placement, float _x, float _y, float _width, float _height);
    void startSession();
    bool show(const std::string& _placement);
    void hide(const std::string& _placement);
    void setStateListener(StateListener _listener);
    void setSizeListener(SizeListener _listener);
    void addUrlHandler(UrlHandler _handler);
    // Only the actions allowed here reach the URL handlers, and only after a tap on the ad.
    void allowUrlAction(const std::string& _action);
    void setRewardListener(RewardListener _listener);
    State getState(const std::string& _placement);
    void setCustomParameters(const Map& _parameters);
    void setPlacementCustomParameters(const std::string& _placement, const Map& _parameters);
    void handleClick(const std::string& _placement);
    void trackEvent(const std::string& _placement, int32_t _type, const std::string& _id = std::string());
    class Impl;
    // The manager behind the facade.
    Impl& manager() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
