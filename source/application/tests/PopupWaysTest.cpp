// Popups met on a new player's way, pressed by the crawler from the title screen without a backend:
// each way must end on the map, and every press must change what the player sees.
#include "engine/Core/Platform.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/application/tests/Crawler.h"
#include "source/application/tests/OfflineGame.h"
#include "source/map/ProgressLogic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using namespace Kelvane::Fizzgrove::Testing;

namespace {

class PopupWays : public OfflineGame {
protected:
    // _reachability: "wifi" has the network up with no backend, "none" is offline.
    Crawler& Start(const std::string& _scriptName, const char* _reachability)
    {
        setenv("KELVANE_REACHABILITY", _reachability, 1);
        return OfflineGame::Start(0, _scriptName);
    }
};

// A lost level's sign-in, past the social network's information screen, fails without a social
// network: its OK brings the lose popup back, whose Try again plays the level again.
TEST_F(PopupWays, ASignInFailedOverALostLevelKeepsItsTryAgain)
{
    EXPECT_EQ(Start("sign_in_failed_over_lose_popup.touches", "wifi")
                  .PressPath({"play_button", "button_update", "level 1", "play_button", "shot", "pause_button",
                              "button_four", "button_yes", "sign_in_button", "connect_button", "ok_button",
                              "button_try_again", "shot", "pause_button", "button_four", "button_yes", "button_back"}),
              "");
}

// The back key on a popup without a back of its own does what its close or OK does: the title's
// notice that new content could not come goes on to the map as its OK does.
TEST_F(PopupWays, TheBackKeyOnTheTitlesNoConnectionNoticeIsItsOk)
{
    EXPECT_EQ(Start("back_on_the_titles_no_connection.touches", "none").PressPath({"play_button", "back"}), "");
}

// Offline, with no page to open and no browser to open one, Like says the page cannot be opened,
// and stays for another try.
TEST_F(PopupWays, LikeOfflineSaysThePageCannotBeOpenedAndStays)
{
    setenv("KELVANE_OPENER", "false", 1);
    EXPECT_EQ(Start("like_offline.touches", "wifi")
                  .PressPath({"like_button", "button_first", "like_button", "back", "play_button", "button_update"}),
              "");
    unsetenv("KELVANE_OPENER");
}

} // namespace
