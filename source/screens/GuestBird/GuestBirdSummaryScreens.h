#pragma once
#include "source/maphud/SummaryScreens.h"
#include "source/game/GuestBirdProgress.h"

#include <vector>

namespace Kelvane::Fizzgrove {

// A won guest-bird challenge level: the score and stars of the plain win popup, the
// period's progress stars and reward markers, and the bird cheering and idling in turns.
// Continue returns to the map.
class GuestBirdWinScreen : public BaseWinScreen {
    KELVANE_CLASS(GuestBirdWinScreen, BaseWinScreen)

public:
    static constexpr int32_t kGuestKind = 1;
    // The map's action on arrival: its own map again.
    static constexpr int32_t kMapAction = 9;
    static constexpr uint32_t kContinuePulseMs = 1000;

    GuestBirdWinScreen() : BaseWinScreen(kGuestKind) {}

    void OnLayoutUnloaded() override;
    const std::vector<GuestBirdProgress::RewardMarker>& GetRewardMarkers() const { return m_rewardMarkers; }
    const GuestBirdProgress::BirdAnimations& GetBird() const { return m_bird; }

protected:
    void ShowResult() override;
    void UpdateContent(uint32_t _frameTime) override;
    void OnContinue() override;

private:
    std::vector<GuestBirdProgress::RewardMarker> m_rewardMarkers;
    GuestBirdProgress::BirdAnimations m_bird;
    uint32_t m_elapsedMs = 0;
};

// A lost guest-bird challenge level: the bird sulking and idling in turns under a cloud.
// Start over and back both return to the map: a new try costs tickets on the info screen.
class GuestBirdLoseScreen : public BaseSummaryScreenLose {
    KELVANE_CLASS(GuestBirdLoseScreen, BaseSummaryScreenLose)

public:
    static constexpr int32_t kGuestKind = 2;
    static constexpr uint32_t kCloudAnimation = 0xBA4E5A6B;

    GuestBirdLoseScreen() : BaseSummaryScreenLose(kGuestKind) {}

    // Start over: what back does.
    void OnTryAgainPressed() override { HandleBack(); }
    const GuestBirdProgress::BirdAnimations& GetBird() const { return m_bird; }

protected:
    void SetUpLosePanel() override;
    void ReleaseLosePanel() override { m_bird.Clear(); }
    void UpdateLosePanel(uint32_t _frameTime) override;
    void OnClose() override;
    // The guest-bird levels have no hard header.
    void SetUpHardLevelHeader() override {}

private:
    GuestBirdProgress::BirdAnimations m_bird;
};

} // namespace Kelvane::Fizzgrove
