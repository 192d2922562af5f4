#pragma once
#include "source/SpecialEvent/RewardUtils.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class Scene;

// The endless level's weekly reward tiers (positions 1, 2, 3, top 10, top 20), one row a
// tier with its rewards, the tier the player stands in now marked.
class RewardListScreen : public GUIScreen {
    KELVANE_CLASS(RewardListScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_meta_weekly_rewards.json";
    // The first three positions' chests.
    static constexpr uint32_t kChests[3] = {0xBDC8856D, 0x894F243A, 0xFB650167};

    RewardListScreen() : GUIScreen(kLayoutName, ScreenId::kEvent, 0) {}

    bool HandleBack() override;
    void OnLayoutLoaded() override;

    // Builds one row per tier into _root's "leaderboard_scrollpane"; _playerTier is the
    // player's tier or -1. Returns the rows built.
    static int32_t BuildList(Scene* _root, const std::vector<std::vector<RewardUIData>>& _tiers, int32_t _playerTier);

private:
    void OnContinue(const Engine::String&) { HandleBack(); }
};

} // namespace Kelvane::Fizzgrove
