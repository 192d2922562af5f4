/*
 * Walks a fixed table of class names and expected ids inside one started game. For each row it
 * looks the name up in the class registry, checks that the class descends from the engine's
 * screen, creates an object by the same name and compares what that object reports about itself
 * with the row. The lookup and type checks come first because the later steps dereference their
 * results. No screen is put on show here: the ids are read straight from the newly made objects.
 */
#include "engine/Core/Class.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/Screen.h"
#include "source/application/tests/RunningGameTest.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Fizzgrove {
namespace {

class ScreenIdsTest : public Testing::RunningGameTest {};

// The router and the HUD tell screens apart by these ids: a popup with another class's id is
// queued, covered or given HUD sections as that class would be. The classes the router makes
// by name; the level, quit and continue screens are made with their level's kind.
TEST_F(ScreenIdsTest, EachScreenClassCarriesTheIdOfItsCategory)
{
    Start("none");
    struct Case {
        const char* name;
        int32_t id;
    };
    // An id may be shared, so a row fixes a class's group and not a unique number:
    // SummaryScreenWin and WinStreakWinScreen both expect 26, while SummaryScreenWinInfiniteLevel
    // expects 25. Rows are sorted by id for reading only; the loop does not depend on their order.
    // A class left out of the table is not checked.
    const Case cases[] = {
        {"ActivitiesScreen", 1},
        {"DailyBonusRewardScreen", 1},
        {"DailyBonusScreen", 1},
        {"InviteFriendsScreen", 1},
        {"MessagingFriendsList", 1},
        {"MessagingScreen", 1},
        {"NewBoostEagleEyeScreen", 1},
        {"NewBoostScreen", 1},
        {"SendToFacebook", 1},
        {"SettingsMenuScreen", 1},
        {"ChaptersScreen", 3},
        {"DailyChallengeSkipScreen", 3},
        {"CreditsScreen", 8},
        {"FacebookScreen", 8},
        {"RateAppScreen", 8},
        {"SettingsLogoutMenuScreen", 8},
        {"FacebookInformationScreen", 12},
        {"GameServicesPopup", 12},
        {"SamsungOfferScreen", 12},
        {"SignInErrorScreen", 12},
        {"SignInPopup", 12},
        {"SignInScreen", 12},
        {"MapScreen", 13},
        {"CrossPromoScreen", 14},
        {"EventCompleteScreen", 14},
        {"EventHubScreen", 14},
        {"EventRewardScreen", 14},
        {"GotRewardScreen", 14},
        {"LocalEventPopupScreen", 14},
        {"MysteryBoxAnimationScreen", 14},
        {"QuestRewardScreen", 14},
        {"NewsHubScreen", 14},
        {"NewsScreen", 14},
        {"RewardListScreen", 14},
        {"AreaCompleteScreen", 20},
        {"AreaUnlockedScreen", 20},
        {"FeatherScreen", 20},
        {"GateScreen", 20},
        {"GotGateHelpScreen", 20},
        {"HavingTroubleScreen", 20},
        {"JoinedTheFlockScreen", 20},
        {"SaleScreenBundle", 21},
        {"SaleScreenPromotion", 21},
        {"FreeLivesHubScreen", 21},
        {"InGamePurchaseBirdRefillScreen", 21},
        {"InGamePurchaseScreen", 21},
        {"PurchaseGoldScreen", 21},
        {"PurchaseGuestBirdTicketScreen", 21},
        {"PurchaseLivesScreen", 21},
        {"FreeBoostPopup", 23},
        {"LevelInfoScreen", 23},
        {"ChallengeTowerLevelInfoScreen", 24},
        {"GuestBirdInfoScreen", 24},
        {"InfiniteLevelCompleteScreen", 24},
        {"InfiniteLevelInfoScreen", 24},
        {"InfiniteLevelReviewScreen", 24},
        {"WinStreakInfoScreen", 24},
        {"SummaryScreenWinInfiniteLevel", 25},
        {"SummaryScreenWin", 26},
        {"WinStreakWinScreen", 26},
        {"ChallengeTowerLoseScreen", 27},
        {"GeneralLoseScreen", 27},
        {"GuestBirdLoseScreen", 27},
        {"LevelBlastLoseScreen", 27},
        {"WinStreakLoseScreen", 27},
        {"NoAdvertsAvailable", 28},
        {"NoConnectionPopup", 28},
        {"SuccessErrorPopUp", 28},
        {"SynchronisingPopup", 28},
        {"UpdatePopup", 28},
        {"ConnectionNeededScreen", 30},
        {"ConnectionNeededScreenTab", 30},
        {"DownloadContentScreen", 30},
        {"InstallingDlcScreen", 30},
        {"NoConnectionScreen", 30},
        {"NoConnectionScreenTab", 30},
        {"StoreConnectionErrorScreen", 30},
        {"ForceUpdateScreen", 31},
        {"QuitGameScreen", 35},
        {"HudTabLayout", 37},
        {"ChallengeTowerMapScreen", 38},
        {"ChestRewardScreen", 39},
        {"LandingScreen", 41},
        {"GuestBirdWinScreen", 42},
        {"ChallengeTowerGrandPrizeScreen", 43},
        {"HappyHourScreen", 44},
    };
    for (const Case& c : cases) {
        // Adds the row's name to any failure below, as the assertions' own messages do not all
        // tell which row failed.
        SCOPED_TRACE(c.name);
        const Engine::Class* screenClass = Engine::Class::FindCreatable(c.name);
        // A failed ASSERT leaves the whole test, so the rows after it go unchecked; the next line
        // would otherwise call through a null pointer.
        ASSERT_NE(screenClass, nullptr) << "no class the router can make by name";
        ASSERT_TRUE(screenClass->IsA(Engine::Screen::StaticClass()));
        // Owns the object for this pass of the loop; the raw screen pointer below is valid only as
        // long as this lives.
        const Engine::SharedPtr<Engine::Object> made(Engine::Class::CreateObject(c.name));
        const auto* screen = dynamic_cast<const Engine::Screen*>(made.Get());
        ASSERT_NE(screen, nullptr);
        // Compared as std::string so that the text counts and not the pointers. It catches a
        // derived class that reports its base's name, such as ConnectionNeededScreenTab answering
        // ConnectionNeededScreen.
        EXPECT_EQ(std::string(screen->GetClass()->GetName().CStr()), c.name);
        // An EXPECT, so a wrong id is reported and the remaining rows still run.
        EXPECT_EQ(int32_t(screen->GetKind()), c.id);
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
