#pragma once
#include "source/gui/GUIScreen.h"
#include "source/screens/ChallengeTower/TowerPopups.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// What the tower's grand prize holds: the reward group of as many rewards as the prize has
// (up to five) with each reward's icon and amount, the hard header for the hard prize and, for
// the normal one, the tower's rule in two lines. It grants nothing; Play closes it. A prize of
// no tiers or of more than five has no group in the layout, so every group stays hidden. The
// tiers are borrowed from the running event and set before the layout loads.
class ChallengeTowerGrandPrizeScreen : public GUIScreen, public ITowerPrizePopup {
    KELVANE_CLASS(ChallengeTowerGrandPrizeScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_challenge_tower_grand_prize.json";
    static constexpr uint32_t kBannerTexture = 510774803u;
    static constexpr float kRewardGroupY = 540.0f;
    static constexpr size_t kMaxRewards = 5;

    ChallengeTowerGrandPrizeScreen();

    void SetRewards(const std::vector<ICollectionRewardTier*>& _tiers) override;
    void SetHardMode(bool _hard) override { m_isHardMode = _hard; }
    bool IsHardMode() const { return m_isHardMode; }

    void OnLayoutLoaded() override;

private:
    void OnPlayClicked(const Engine::String&);
    void ShowRewards();

    std::vector<ICollectionRewardTier*> m_rewards;
    bool m_isHardMode = false;
};

} // namespace Kelvane::Fizzgrove
