#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace zcs::ads {

class ViewListener;

// An ad view: loads one ad's content, says when it is ready, presents and hides it and reports
// what happens to its listener (the ads manager), synchronously, on the host thread.
class View {
public:
    enum State : int32_t { HIDDEN = 0, SHOWN = 1, EXPANDED = 2, READY = 3, FAILED = 4 };
    using Fields = std::map<std::string, std::string>;

    // "HIDDEN" ... "FAILED"; "UNKNOWN" for any other value.
    static const char* stateName(int32_t _state);

    explicit View(ViewListener* _listener) : listener(_listener) {}
    virtual ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    virtual void load(const Fields& _fields) = 0;
    // Store the placement; the base shows and hides nothing.
    virtual bool show(const std::string& _placement);
    virtual bool hide(const std::string& _placement);
    virtual bool isShown() = 0;
    virtual void reset() = 0;
    virtual bool isLoading() = 0;
    virtual bool isReady() = 0;

    // The field map of the ad the view holds, set by the ads manager before load.
    Fields adFields;
    int64_t loadStartedAt = 0;
    int64_t resultAt = 0;
    int64_t shownAt = 0;
    int64_t hiddenAt = 0;
    ViewListener* listener;
    // The placement the view was last shown or hidden for.
    std::string placement;
    // Whether an ad's field map is of this view's kind.
    std::function<bool(const Fields&)> accepts;

protected:
    // Stamps the state's time, reports it and clears the placement as every view must: READY and
    // FAILED go out with an empty placement, HIDDEN clears it after the call.
    void setState(State _state);
};

// How every ad view talks to the ads manager; the views call it on the host thread.
class ViewListener {
public:
    virtual void stateChanged(View* _view, View::State _state, const std::string& _placement) = 0;
    // 0, 0 when the ad left the screen.
    virtual void sizeChanged(View* _view, int32_t _width, int32_t _height, const std::string& _placement) = 0;
    virtual void clicked(View* _view, const std::string& _linkId, const std::string& _placement) = 0;
    virtual void videoClicked(View* _view, int32_t _percent, const std::string& _linkId, const std::string& _placement) = 0;
    virtual void impressionShown(View* _view, const std::string& _adId, const std::string& _placement) = 0;
    virtual void videoCompleted(View* _view, int32_t _percent, const std::string& _adId, const std::string& _placement) = 0;
    virtual void track3rdParty(View* _view, const std::string& _url, const std::string& _placement) = 0;
    virtual void linkClicked(View* _view, const std::string& _url, bool _embeddable, const std::string& _placement) = 0;
    // An error to count; it changes no state by itself.
    virtual void errorOccurred(View* _view, int32_t _code, const std::string& _message) = 0;
    virtual void openAppStoreRequested(const std::string& _storeId) = 0;

protected:
    ~ViewListener() = default;
};

} // namespace zcs::ads
