#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/GuestBirdProgress.h"
#include "source/maphud/ContinueGameScreenBase.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// The endless level's continue: always the gold offer, and the count collected so far.
class InfiniteLevelContinueScreen : public ContinueGameScreenBase {
    KELVANE_CLASS(InfiniteLevelContinueScreen, ContinueGameScreenBase)

public:
    explicit InfiniteLevelContinueScreen(int32_t _layout) : ContinueGameScreenBase(_layout) {}

protected:
    void ChooseOffer() override;
    void ShowObjective() override;
};

// The guest-bird challenge's continue: the plain offer's title and objective, a gold offer
// only (seconds on a timed level), and above them the challenge's star row with its rewards
// and the stars this level would add being earned.
class GuestBirdContinueScreen : public ContinueGameScreenBase {
    KELVANE_CLASS(GuestBirdContinueScreen, ContinueGameScreenBase)

public:
    static constexpr int32_t kStarCount = 10;
    static constexpr uint32_t kEarnedStarAnimation = 0x4F711657;
    static constexpr float kStarDelaySeconds = 0.2f;
    // The guest bird's size here against its size on the summaries.
    static constexpr float kBirdScale = 0.8f;

    explicit GuestBirdContinueScreen(int32_t _layout) : ContinueGameScreenBase(_layout) {}
    ~GuestBirdContinueScreen() override;

    // The stars being earned, first to last.
    const std::vector<Engine::SharedPtr<Engine::FlashPlayerNode>>& GetEarningStars() const { return m_earning; }
    size_t GetBobbingCount() const { return m_bobbing.size(); }

protected:
    void SetUpVariantPanels() override;
    void ChooseOffer() override;
    void ShowObjective() override;
    // The objectives' characters include the player's own bird: a guest level shows the guest.
    bool ActsOutObjective() const override { return false; }
    void UpdateVariant(uint32_t _frameTime) override;
    void OnVariantUnloaded() override;

private:
    void Forget();

    std::vector<GuestBirdProgress::RewardMarker> m_bobbing;
    std::vector<Engine::SharedPtr<Engine::FlashPlayerNode>> m_earning;
    uint32_t m_bobMs = 0;
};

// The win streak's continue: its own layout, whose panel shows the running streak and
// the icons of its reward tiers.
class WinStreakContinueScreen : public ContinueGameScreenBase {
    KELVANE_CLASS(WinStreakContinueScreen, ContinueGameScreenBase)

public:
    static constexpr int32_t kLayout = 1;
    static constexpr int32_t kTierIcons = 3;

    explicit WinStreakContinueScreen(int32_t _layout) : ContinueGameScreenBase(_layout) {}

protected:
    void SetUpVariantPanels() override;
    // The layout's own title, picture and caption stay.
    void ShowObjective() override {}
};

// The wanted-pigs event's continue: the pig that escapes when the level is lost.
class ContinueGameScreenWantedPigs : public ContinueGameScreenBase {
    KELVANE_CLASS(ContinueGameScreenWantedPigs, ContinueGameScreenBase)

public:
    explicit ContinueGameScreenWantedPigs(int32_t _layout) : ContinueGameScreenBase(_layout) {}

protected:
    void ShowObjective() override;
};

} // namespace Kelvane::Fizzgrove
