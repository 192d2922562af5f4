#pragma once
#include "engine/Signals/SignalListener.h"
#include "engine/Spine/SpineScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class SpineButton;
class SpineText;

// The happy-hour popup, a full-screen skeleton with three faces, each a pair of
// animations (the even one opens it, the odd one closes it): the event over (0), the
// running happy hour with its minutes left and a get-now video button (2) and the last
// chance (4). A video watched from it pays the happy-hour rewards and closes it. The
// video handler is connected only while this screen's own video runs, so no other
// placement's video pays happy-hour rewards. Main thread only.
class HappyHourScreen : public Engine::SpineScreen, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(HappyHourScreen, SpineScreen)

public:
    static constexpr uint32_t kScreenId = uint32_t(ScreenId::kHappyHour);
    static constexpr const char* kSkeleton = "screens/Event_HappyHour/SpineUI_HappyHour";
    static constexpr int32_t kEventOverFace = 0;
    static constexpr int32_t kRunningFace = 2;
    static constexpr int32_t kLastChanceFace = 4;
    static constexpr int32_t kHappyHourAdType = 11;

    HappyHourScreen();
    ~HappyHourScreen() override;

    // A screen opened without a face (by its class name) opens on the running face.
    void StartTransitionIn(bool _reverse, bool _slide, bool _fade) override;
    // Builds the widgets of the current face; an index above 5 builds none.
    void OnSetup() override;
    // Keeps the minutes left current on the running face.
    bool Update() override;
    // Plays the closing animation and drops the video handler.
    void Close() override;

    // Shows the happy-hour video; its end pays the rewards and closes the screen. False,
    // connecting nothing and leaving the screen open, when no video can be shown.
    bool WatchVideo();
    bool IsWaitingForVideo() const { return m_waitingForVideo; }

    // The minutes of the hour left (text "%s minutes left") while they are not 0, else the
    // seconds (text "%s seconds left") while they are not 0, else nothing.
    static Engine::String FormatTimeRemaining(uint32_t _seconds);

    SpineText* GetTopLine() const { return m_topLine; }
    SpineText* GetDescription() const { return m_description; }
    SpineButton* GetGetNowButton() const { return m_getNow; }
    SpineButton* GetOkayButton() const { return m_okay; }
    SpineButton* GetCloseButton() const { return m_close; }

private:
    void OnVideoFinished();
    void DisconnectVideo();
    void OnCloseClicked(SpineButton*) { Close(); }
    void OnGetNowClicked(SpineButton*) { WatchVideo(); }

    // Held by the skeleton's widget tree; reset with each setup.
    SpineText* m_topLine = nullptr;
    SpineText* m_description = nullptr;
    SpineButton* m_getNow = nullptr;
    SpineButton* m_okay = nullptr;
    SpineButton* m_close = nullptr;
    bool m_waitingForVideo = false;
};

} // namespace Kelvane::Fizzgrove
