#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/CountUpValue.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/TQNUsers/Save/PendingEventReward.h"
#include "source/gui/GUIScreen.h"
#include "source/screens/ChallengeTower/TowerPopups.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;
class Image;
class TextLabel;

// Opens a chest once for every reward already credited to the player: the chest lands
// and waits, each press opens it again on the next reward, the last press closes the
// popup. Rewards show from the last of the list to the first. The screen holds its
// nodes until it has slid out, so the next showing starts with new ones.
class ChestRewardScreen : public GUIScreen,
                          public IRewardListPopup,
                          public Engine::FlashPlayerNode::IAnimationListener {
    KELVANE_CLASS(ChestRewardScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_challenge_tower_level_reward.json";
    static constexpr uint32_t kChestLanding = 0x3C1A7E01;
    static constexpr uint32_t kChestWaiting = 0x3C1A7E02;
    static constexpr uint32_t kChestFirstOpening = 0x3C1A7E03;
    static constexpr uint32_t kChestNextOpening = 0x3C1A7E04;
    static constexpr uint32_t kChestOpen = 0x3C1A7E05;
    static constexpr uint32_t kGlow = 0x3C1A7E06;
    static constexpr uint32_t kSparkle = 0x3C1A7E07;
    static constexpr uint32_t kBadge = 0x3C1A7E08;
    static constexpr int32_t kOpeningSound = 344;
    static constexpr int32_t kLandedSound = 343;

    ChestRewardScreen();
    ~ChestRewardScreen() override;

    void SetRewards(const std::vector<PendingEventReward>& _rewards) override;
    Crosslane_Legacy::Signal0& GetClosedSignal() override { return m_closed; }

    void OnLayoutLoaded() override;
    void OnTransitionInDone() override;
    void OnTransitionOutDone() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

    // The button: "OPEN", then "NEXT" while rewards are left, then "OKAY".
    void OnButtonClicked(const Engine::String& _source);

    Button* GetButton() const { return m_button.Get(); }
    TextLabel* GetButtonLabel() const { return m_buttonLabel.Get(); }
    TextLabel* GetCountLabel() const { return m_countLabel.Get(); }
    Engine::FlashPlayerNode* GetChest() const { return m_chest.Get(); }
    Engine::FlashPlayerNode* GetGlow() const { return m_glow.Get(); }
    const PendingEventReward& GetCurrentReward() const { return m_current; }
    // Those not shown yet; the next one shown is the last.
    const std::vector<PendingEventReward>& GetRewards() const { return m_rewards; }

private:
    enum class eStep { kClosed, kLanding, kWaiting, kOpening, kOpen };

    void PlayChest(uint32_t _animation, int32_t _playMode, bool _showReward);
    void UpdateCountBadge();
    void ShowReward();
    void TakeNextReward();
    void Open(uint32_t _animation);
    void ReleaseNodes();

    Crosslane_Legacy::Signal0 m_closed;
    Engine::Vec3 m_placeholder;
    Engine::SharedPtr<Image> m_badge;
    Engine::SharedPtr<TextLabel> m_countLabel;
    Engine::SharedPtr<Button> m_button;
    Engine::SharedPtr<TextLabel> m_buttonLabel;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_glow;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_chest;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_sparkle;
    Engine::CountUpValue m_glowFade;
    PendingEventReward m_current;
    std::vector<PendingEventReward> m_rewards;
    eStep m_step = eStep::kClosed;
};

} // namespace Kelvane::Fizzgrove
