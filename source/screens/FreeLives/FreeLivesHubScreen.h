#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/SignalListener.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;
class CollectionAnimation;
class Dialog;
class SpinnerGraphics;

// The popup that offers lives for a rewarded video. With the lives full (and videos left
// today) it only says so; otherwise it shows how many lives a video gives and a watch
// button. When the video pays out it switches to its lives-added panel and flies one heart
// per life to the map HUD's lives counter, raising the shown lives by one as each lands
// (never past the real count). Leaving it drops the payout handler and the hearts and
// shows the real lives again. Main thread only.
class FreeLivesHubScreen : public GUIScreen, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(FreeLivesHubScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_event_free_lives_hub.json";
    static constexpr uint32_t kScreenId = uint32_t(ScreenId::kShop);
    static constexpr int32_t kHeartKind = 30;
    static constexpr int32_t kFirstHeartSound = 167;
    static constexpr uint32_t kHeartStepMs = 300;

    FreeLivesHubScreen();
    ~FreeLivesHubScreen() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnBack(const Engine::String& _source) override;

    // The lives a video gives as the panels show them: the gift while lives + gift stay
    // below 6, else what fills the lives to 5.
    static int32_t GetShownGift(int32_t _lives, int32_t _gift);
    // Starts the free-lives video; when none can start the no-adverts popup opens instead.
    void OnWatchPressed(const Engine::String& _name);
    // The video paid _lives lives: the lives-added panel and its hearts.
    void OnLivesRewarded(int32_t _lives);

    const std::vector<std::unique_ptr<CollectionAnimation>>& GetHearts() const { return m_hearts; }
    bool IsWaitingForVideo() const { return m_rewardConnected; }
    SpinnerGraphics* GetSpinner() const { return m_spinner.Get(); }

private:
    void FlyHearts(int32_t _count);
    void DisconnectReward();
    Dialog* Panel(const char* _name) const;

    std::vector<std::unique_ptr<CollectionAnimation>> m_hearts;
    Engine::SharedPtr<SpinnerGraphics> m_spinner;
    bool m_rewardConnected = false;
};

} // namespace Kelvane::Fizzgrove
