#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

// The category each screen class hands its base (Engine::Screen's kind): the
// router and the HUD compare it, so several classes share one id.
namespace ScreenId {
constexpr int32_t kNone = 0;
constexpr int32_t kMenu = 1;
constexpr int32_t kHud = 2;
constexpr int32_t kTutorial = 4;
constexpr int32_t kInfoPopup = 8;
constexpr int32_t kSignIn = 12;
constexpr int32_t kMap = 13;
constexpr int32_t kEvent = 14;
constexpr int32_t kGame = 15;
constexpr int32_t kContinue = 16;
constexpr int32_t kReward = 20;
constexpr int32_t kShop = 21;
constexpr int32_t kLevelInfo = 23;
constexpr int32_t kModeInfo = 24;
constexpr int32_t kWin = 26;
constexpr int32_t kLose = 27;
constexpr int32_t kNotice = 28;
constexpr int32_t kConnection = 30;
constexpr int32_t kQuit = 35;
constexpr int32_t kTabMenu = 37;
constexpr int32_t kTowerMap = 38;
constexpr int32_t kChestReward = 39;
constexpr int32_t kContinueOffer = 40;
constexpr int32_t kLanding = 41;
constexpr int32_t kTowerPrize = 43;
constexpr int32_t kDailyChallengeSkip = 3;
constexpr int32_t kHappyHour = 44;
} // namespace ScreenId

} // namespace Kelvane::Fizzgrove
