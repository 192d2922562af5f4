#pragma once
#include "tarnel/modules/pf/video/TNVideoPlayerDelegate.h"
#include "tarnel/modules/pf/video/VideoPlayerImplBase.h"
#include "zcs/ads/OstrelWebViewController.h"

#include <algorithm>
#include <string>

namespace zcs::ads {

// A video the page asked for, played full screen by the device's movie player, closable, with a
// link button when the page gave a link. It reports to the controller until detached; the
// controller owns it.
class OstrelWebViewController::PageVideo : public pf::VideoPlayerImplBase {
public:
    // The overlay's button that follows the video's link.
    static constexpr const char* kLinkButton = "link";

    explicit PageVideo(OstrelWebViewController& _owner) : m_owner(&_owner), m_player(this) {}
    ~PageVideo() override { m_player.closePlayer(); }

    void play(const std::string& _url, bool _withLink)
    {
        if (_withLink)
            m_player.addExtraButtonWithIdentifier(kLinkButton, "ads_video_link", 2);
        m_player.firstAttempt();
        m_player.playMovieAtURL(_url, this, true, 0.0f);
    }
    // No report reaches the controller from now on.
    void detach() { m_owner = nullptr; }

private:
    float percent(float _seconds, float _duration) const
    {
        return _duration > 0.0f ? std::clamp(_seconds / _duration * 100.0f, 0.0f, 100.0f) : 0.0f;
    }
    void remember(float _seconds)
    {
        m_seconds = _seconds;
        if (const Kelvane::Platform::MoviePlayer* player = m_player.player())
            m_duration = static_cast<float>(player->GetDuration());
    }
    void onPlaybackStarted() override
    {
        if (m_owner != nullptr)
            m_owner->pageVideoStarted();
    }
    void onPlaybackTick(float _seconds) override { remember(_seconds); }
    void onPlaybackPaused(float _seconds) override { remember(_seconds); }
    void onPlaybackResumed(float _seconds) override { remember(_seconds); }
    void onPlaybackFinished(int32_t, float _seconds, float _duration) override
    {
        if (m_owner != nullptr)
            m_owner->pageVideoEnded(percent(_seconds, _duration));
    }
    // The player is gone by now: the last tick tells how far the video got.
    void onCloseButtonPressed() override
    {
        if (m_owner != nullptr)
            m_owner->pageVideoEnded(percent(m_seconds, m_duration));
    }
    void onExtraButtonPressed(const std::string& _buttonId) override
    {
        if (_buttonId == kLinkButton && m_owner != nullptr)
            m_owner->pageVideoLinkClicked();
    }

    OstrelWebViewController* m_owner;
    pf::TNVideoPlayerDelegate m_player;
    float m_seconds = 0.0f;
    float m_duration = 0.0f;
};

} // namespace zcs::ads
