// The settings page of the map's tab menu, the credits and the account popups in the running
// game, and the tab menu drawn by a headless run.
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Support/ZendeskSupportService.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Core/Time.h"
#include "source/application/HudCallbacks.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/application/tests/RunningGameTest.h"
#include "engine/GameCenter/GameServicesComponent.h"
#include "engine/Localization/Localization.h"
#include "platform/gameservice/GameService.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/HudTabLayout.h"
#include "source/screens/MessagingScreen/MessagingTabView.h"
#include "source/application/tests/FramePixels.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/network/Leaderboards/GameServicesPopup.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/Settings/AccountPopups.h"
#include "source/screens/Settings/CreditsScreen.h"
#include "source/screens/SettingsMenuScreen.h"
#include "source/screens/SettingsTabView.h"
#include "source/screens/SignInScreen/LoginScreenSettings.h"
#include "source/screens/SignInScreen/SignInScreen.h"
#include "source/screens/Social/SocialScreens.h"
#include "source/state/LocalDataStore.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/GiftingPreferences.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

// Each test starts its own game with Start and drives it by hand: Until and Frames run updates,
// OpenTab and OpenSettingsPage walk from the map to a page, and PageButton with Click press what
// stands there. Nothing moves between these calls, so a check placed straight after a Click sees
// only what the click's handler did itself.
class SettingsScreensTest : public Testing::RunningGameTest {
protected:
    // Runs the game in 16 ms steps until _done holds, at most 600 steps or 9.6 s of game time by
    // default. _done is asked before each step, so a condition that already holds costs no frame.
    // It is asked once more for the result, so it must give the same answer when called twice in a
    // row.
    bool Until(const std::function<bool()>& _done, int _frames = 600)
    {
        for (int frame = 0; frame < _frames && !_done(); ++frame)
            m_app->Update(16.0f);
        return _done();
    }
    // The map, then the tab menu on the tab of _button; null when either does not come.
    TabView* OpenTab(const char* _button)
    {
        Hud& hud = Hud::GetInstance();
        hud.Enable();
        auto* map = dynamic_cast<MapScreen*>(hud.ShowScreenByClassName("MapScreen"));
        // The map must have its manager, be through its start-up and leave the HUD free to show a
        // screen before the tab menu is asked for.
        if (map == nullptr || !Until([&] { return map->GetMapManager() != nullptr && !map->IsStartingUp() && hud.CanShowScreen(); }))
            return nullptr;
        hud.ShowTabMenu(_button);
        HudTabLayout* menu = nullptr;
        // The front screen is looked up again on every try, because the menu only gets there some
        // frames after the request. Once this succeeds, menu holds the bound menu and its current
        // view can be read.
        if (!Until([&] {
                menu = dynamic_cast<HudTabLayout*>(hud.GetTopScreen());
                return menu != nullptr && menu->IsLayoutBound() && hud.CanShowScreen();
            }))
            return nullptr;
        return menu->GetCurrentView();
    }
    SettingsMenuScreen* OpenSettingsPage()
    {
        // A dynamic_cast of null gives null, so a failed OpenTab, a tab of another type and a page
        // of another type all end as null here. One ASSERT_NE in the test covers them.
        auto* tab = dynamic_cast<SettingsTabView*>(OpenTab("settings_button"));
        return tab != nullptr ? dynamic_cast<SettingsMenuScreen*>(tab->GetCurrentPage()) : nullptr;
    }
    // Finds a button by name inside the page's "main" dialog, and gives null when the dialog or
    // the button is not there or has another type. _page itself must have a layout, so wait for
    // that first.
    static Button* PageButton(GUIScreen* _page, const char* _name)
    {
        auto* main = dynamic_cast<Dialog*>(_page->GetLayout()->FindWidget("main"));
        return main != nullptr ? dynamic_cast<Button*>(main->FindWidget(_name)) : nullptr;
    }
    // Emits the click signal directly, with the button's own name as the argument. No touch is
    // simulated, so a button's touch state has to be checked separately, as the logout test does.
    // _button must not be null.
    static void Click(Button* _button) { _button->m_clickSignal.Emit(_button->GetName()); }
    // A widget that is not found counts as not shown. A false result alone therefore does not
    // prove that the widget exists, which is why the music test checks both icons.
    static bool Shown(Button* _button, const char* _widget)
    {
        Widget* widget = _button->FindWidget(_widget, true);
        return widget != nullptr && widget->IsVisible();
    }
    static Crosslane_Legacy::ZendeskSupportService* HelpDesk()
    {
        return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ZendeskSupportService>();
    }
};

// A second life sent to a friend within the cool-down keeps the first expiry; once that has
// run out, the next send sets its own.
TEST_F(SettingsScreensTest, ALifeSentAgainWithinTheCoolDownKeepsTheFirstExpiry)
{
    Start("none");
    HudMailboxCallbacks callbacks;
    GiftingPreferences::TimeMap& gifts = ProgressLogic::GetInstance().GetPlayer()->GetGiftingPreferences().giftTimes;
    // One reading of the clock serves the whole test, so the expected expiries are exact even if
    // time moves on between the calls.
    const uint32_t now = uint32_t(Engine::Time::Now());
    callbacks.SetWaitUntil(IHudMailboxCB::eWait_Gift, "bob", now + 100);
    // The entry for now + 100 is still running, so this later time must be ignored.
    callbacks.SetWaitUntil(IHudMailboxCB::eWait_Gift, "bob", now + 200);
    EXPECT_EQ(GiftingPreferences::Find(gifts, "bob"), now + 100);
    // Puts an expiry in the past straight into the player's map, which stands for a cool-down that
    // has run out without waiting for it.
    gifts["bob"] = now - 1;
    callbacks.SetWaitUntil(IHudMailboxCB::eWait_Gift, "bob", now + 300);
    EXPECT_EQ(GiftingPreferences::Find(gifts, "bob"), now + 300);
    // The entry of now + 300 is still running here, so zero has to get past the rule that keeps
    // the first expiry.
    callbacks.SetWaitUntil(IHudMailboxCB::eWait_Gift, "bob", 0);
    EXPECT_EQ(GiftingPreferences::Find(gifts, "bob"), 0u) << "a zero time removes the entry";
}

// The messages tab needs a connection and a sign-in: offline it shows the no-connection page,
// online but signed out the invitation to sign in, each drawn in the menu.
TEST_F(SettingsScreensTest, TheMessagesTabShowsTheConnectionPageThePlayerLacks)
{
    const struct {
        const char* link;
        const char* page;
    } cases[] = {{"none", "NoConnectionScreenTab"}, {"wifi", "ConnectionNeededScreenTab"}};
    // Each connection gets a game of its own, since the link is given to Start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // The game sets the graphics up afresh over the offscreen view, so that its screen is the view's size.
        Engine::Platform::ShutdownGraphics();
        Start(c.link);
        auto* tab = dynamic_cast<MessagingTabView*>(OpenTab("Messages_button"));
        ASSERT_NE(tab, nullptr);
        GUIScreen* page = tab->GetCurrentPage();
        ASSERT_NE(page, nullptr);
        // The page is identified by its class name as the engine reports it, so renaming either
        // page class means changing the table above.
        EXPECT_STREQ(page->GetClass()->GetName().CStr(), c.page);
        EXPECT_GT(Testing::PixelsDrawnBy(*m_app, page), 0) << "the page is drawn";
        // The game has to be gone before the next pass shuts the graphics down under it.
        m_app.reset();
    }
}

// On the tab menu the menu's panel stands under the page; opened by itself the page brings its own.
TEST_F(SettingsScreensTest, TheSettingsPageShowsItsOwnPanelOnlyWithoutTheTabMenuUnderIt)
{
    // The game sets the graphics up afresh over the offscreen view, so that its screen is the
    // view's size and the panel covers pixels of it.
    Engine::Platform::ShutdownGraphics();
    Start("none");
    // Gives null when either the dialog or the panel is not found, so each use below asserts on
    // the pointer before asking whether it is visible.
    const auto panelOf = [](GUIScreen* _page) {
        auto* main = dynamic_cast<Dialog*>(_page->GetLayout()->FindWidget("main"));
        return main != nullptr ? main->FindWidget("popup_panel") : nullptr;
    };
    SettingsMenuScreen* page = OpenSettingsPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(panelOf(page), nullptr);
    EXPECT_FALSE(panelOf(page)->IsVisible()) << "on the tab menu";

    Hud& hud = Hud::GetInstance();
    // Takes the tab menu away. The wait that follows makes sure the map is in front, so the page
    // opened next has no menu under it.
    hud.PopScreen(false);
    ASSERT_TRUE(Until([&] { return Engine::IsInstanceOf<MapScreen>(hud.GetTopScreen()) && hud.CanShowScreen(); }));
    // The same page class as on the tab menu, now opened as a popup, so the difference in the
    // panel comes from how it was opened.
    auto* alone = hud.ShowPopup<SettingsMenuScreen>();
    ASSERT_NE(alone, nullptr);
    ASSERT_TRUE(Until([&] { return alone->IsLayoutBound() && hud.CanShowScreen(); }));
    ASSERT_NE(panelOf(alone), nullptr);
    EXPECT_TRUE(panelOf(alone)->IsVisible()) << "by itself";
    EXPECT_GT(Testing::PixelsDrawnBy(*m_app, panelOf(alone)), 0) << "the panel is drawn";
}

// Follows the switch through three places: the store in memory, which changes within the click,
// the two icons on the button, and the settings file, which is written only when the page goes.
TEST_F(SettingsScreensTest, TheMusicSwitchFlipsItsIconsAndReachesTheSettingsFileWhenThePageCloses)
{
    Start("none");
    SettingsMenuScreen* page = OpenSettingsPage();
    ASSERT_NE(page, nullptr);
    Button* music = PageButton(page, "button_music");
    ASSERT_NE(music, nullptr);
    // The checks below expect the click to turn music off, so the test stops here if it does not
    // start on.
    ASSERT_TRUE(LocalDataStore::GetInstance().IsMusicOn());
    EXPECT_TRUE(Shown(music, "image_music_on"));
    Click(music);
    EXPECT_FALSE(LocalDataStore::GetInstance().IsMusicOn());
    EXPECT_TRUE(Shown(music, "image_music_off"));
    EXPECT_FALSE(Shown(music, "image_music_on"));

    // The close button closes the menu; the page unloads with it and saves the switch.
    Click(PageButton(page, "button_close"));
    ASSERT_TRUE(Until([] { return dynamic_cast<MapScreen*>(Hud::GetInstance().GetTopScreen()) != nullptr
                                  && Hud::GetInstance().CanShowScreen(); }));
    // A few more frames after the map is back in front, so that the closed page can finish
    // unloading before the file is read.
    Frames(5);
    // Memory is set to the opposite of what was saved. If Load then gives off, the value can only
    // have come from the file.
    LocalDataStore::GetInstance().SetMusicOn(true);
    ASSERT_TRUE(LocalDataStore::GetInstance().Load());
    EXPECT_FALSE(LocalDataStore::GetInstance().IsMusicOn()) << "read back from localsettings.enc";
    // The store is a singleton shared by whatever runs later in this process, so its value in
    // memory goes back to on.
    LocalDataStore::GetInstance().SetMusicOn(true);
}

// The count of updated requests is raised while the help desk is still switched off, then the
// remote setting is turned on. The badge must show the count gathered in the meantime, and go once
// the count is reset.
TEST_F(SettingsScreensTest, TheSupportBadgeFollowsTheHelpDeskAndTicketsCarryNoAccessToken)
{
    // The help desk runs with its three ids; its server is never reached offline.
    setenv("KELVANE_HELPDESK_APP_ID", "app", 1);
    setenv("KELVANE_HELPDESK_URL", "http://127.0.0.1:9", 1);
    setenv("KELVANE_HELPDESK_CLIENT_ID", "client", 1);
    Start("none");
    // The ids are needed only while the game starts. The environment belongs to the whole process,
    // so they are removed before a later test can start its game with them.
    for (const char* name : {"KELVANE_HELPDESK_APP_ID", "KELVANE_HELPDESK_URL", "KELVANE_HELPDESK_CLIENT_ID"})
        unsetenv(name);
    SettingsMenuScreen* page = OpenSettingsPage();
    ASSERT_NE(page, nullptr);
    auto* helpDesk = HelpDesk();
    ASSERT_NE(helpDesk, nullptr);
    Button* support = PageButton(page, "button_support");
    ASSERT_NE(support, nullptr);
    for (int i = 0; i < 3; ++i)
        helpDesk->IncrementUpdatedRequestCount();
    Frames(2);
    EXPECT_FALSE(support->IsVisible()) << "the shipped settings switch the help desk off";
    // The count is 3 by now, so -1 comes from the help desk being off and not from having nothing
    // to count.
    EXPECT_EQ(Hud::GetSupportBadgeCount(), -1) << "so the HUD's settings badge stays hidden too";

    auto* settings = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
    ASSERT_NE(settings, nullptr);
    // Builds {"settingsList":[{"zendesk":{"isEnabled":true}}]}; JsonCpp creates each level as it
    // is indexed. Applying it directly takes the place of an answer from the settings server.
    Json::Value enable;
    enable["settingsList"][0]["zendesk"]["isEnabled"] = true;
    settings->ApplyABSettings(enable);
    // The button does not change within ApplyABSettings as far as this test asks; it gets two
    // frames to take up the new setting.
    Frames(2);
    EXPECT_TRUE(support->IsVisible());
    EXPECT_TRUE(Shown(support, "image_badge"));
    EXPECT_EQ(std::string(support->GetTextLabel("text_badge_text")->GetText().CStr()), "3");
    helpDesk->ResetUpdatedRequestCount();
    Frames(2);
    EXPECT_FALSE(Shown(support, "image_badge")) << "no badge at 0";

    // A request made from the game carries the platform's tags and the app environment only.
    const auto fields = SettingsMenuScreen::SupportFields();
    // The size check is what keeps an access token out: any second field added to the request
    // fails here, whatever its id.
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields.begin()->first, 47729928);
    EXPECT_EQ(SettingsMenuScreen::SupportTags().front(), "tumbo");
}

// Leaving the game session also lets the challenge tower offer its video continues again.
TEST_F(SettingsScreensTest, QuitWritesTheProfileAndGivesBackTheTowersVideoContinuesBeforeTheTitleScreen)
{
    Start("none");
    SettingsMenuScreen* page = OpenSettingsPage();
    ASSERT_NE(page, nullptr);
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const std::filesystem::path save = m_folders.Documents() / player->GetSaveFileName().CStr();
    // The file may exist already, so it is removed first. Finding it after the click then proves
    // that quitting wrote it.
    std::filesystem::remove(save);
    // Two videos are recorded so that the total has something to lose when the session is left.
    player->AddTowerVideo(1);
    player->AddTowerVideo(3);
    Click(PageButton(page, "button_quit_game"));
    // No frame runs between the click and these two checks, so the profile must be written and the
    // videos given back inside the click's handler, before the title screen comes up.
    EXPECT_TRUE(std::filesystem::exists(save)) << save;
    EXPECT_EQ(player->GetTowerVideoTotal(), 0u);
    ASSERT_TRUE(Until([] {
        Engine::Screen* front = Hud::GetInstance().GetTopScreen();
        return front != nullptr && front->GetClass()->GetName() == "SignInScreen";
    }));
}

// Opens the credits from the settings page, checks the entries on view, then runs the scroll until
// its entry index falls back, which marks a new loop. Back must lead to the tab menu and not to
// the map.
TEST_F(SettingsScreensTest, TheCreditsScrollTheirEntriesAndComeBackToTheMenu)
{
    Start("none");
    SettingsMenuScreen* page = OpenSettingsPage();
    ASSERT_NE(page, nullptr);
    Click(PageButton(page, "button_credits"));
    CreditsScreen* credits = nullptr;
    ASSERT_TRUE(Until([&] {
        credits = dynamic_cast<CreditsScreen*>(Hud::GetInstance().GetTopScreen());
        return credits != nullptr && credits->IsLayoutBound() && credits->IsScrolling();
    }));
    Engine::Node* content = credits->GetContent();
    ASSERT_NE(content, nullptr);
    EXPECT_GT(content->GetChildCount(), 2u) << "a view's worth of entries";
    // A picture entry carries no text, so nothing beside its picture is left standing empty.
    bool sawPicture = false;
    // Only entries with an "image" child are picture entries. sawPicture makes sure that at least
    // one was on view, as the loop would otherwise pass without checking anything.
    for (uint32_t i = 0; i < content->GetChildCount(); ++i) {
        Engine::Node* entry = content->GetChildAt(i);
        if (entry->FindChild("image") == nullptr)
            continue;
        sawPicture = true;
        EXPECT_EQ(entry->GetChildCount(), 1u) << entry->GetName().GetData();
    }
    EXPECT_TRUE(sawPicture);
    // At most a view's worth lives at a time, and the loop starts again from below.
    uint32_t most = 0;
    bool restarted = false;
    // Allows up to 2000 frames, or 32 s of game time, for one pass through the list, and stops in
    // the very frame of the restart.
    for (int frame = 0; frame < 2000 && !restarted; ++frame) {
        const int32_t next = credits->GetNextEntry();
        m_app->Update(16.0f);
        // Measured after every update, so a brief pile-up of entries is caught even if they are
        // removed again a frame later.
        most = std::max(most, content->GetChildCount());
        // The next entry's index only grows during a pass. A smaller value than before the update
        // means the list has begun again.
        restarted = credits->GetNextEntry() < next;
    }
    EXPECT_TRUE(restarted);
    // At most 14 entries may live at once. Entries that were never removed would push the count
    // past this during a full pass.
    EXPECT_LT(most, 15u);
    // The cursor should stand at 730 here. This holds only because the loop above stopped in the
    // frame of the restart, before further entries could move it.
    EXPECT_FLOAT_EQ(credits->GetCursor().y, 600.0f + 40.0f + 90.0f) << "the first entry enters 600 below";

    credits->OnBack(Engine::String::Empty);
    ASSERT_TRUE(Until([] { return dynamic_cast<HudTabLayout*>(Hud::GetInstance().GetTopScreen()) != nullptr; }));
}

// Counts the calls of the popup's two callbacks. Started without a connection, the popup must show
// a grey logout button that takes no touch, pass the credits request to its opener, and report its
// closing exactly once.
TEST_F(SettingsScreensTest, TheAccountPopupLogsOutOnlyWhenConnectedAndTellsItsOpener)
{
    Start("none");
    auto* account = dynamic_cast<SettingsLogoutMenuScreen*>(Hud::GetInstance().ShowScreenByClassName("SettingsLogoutMenuScreen"));
    ASSERT_NE(account, nullptr);
    ASSERT_TRUE(Until([&] { return account->IsLayoutBound() && Hud::GetInstance().CanShowScreen(); }));
    int credits = 0;
    int closed = 0;
    account->SetOnCreditsRequested([&credits] { ++credits; });
    account->SetOnClosed([&closed] { ++closed; });
    Button* logout = account->GetLogoutButton();
    ASSERT_NE(logout, nullptr);
    EXPECT_FALSE(logout->IsTouchEnabled()) << "not connected";
    EXPECT_TRUE(Shown(logout, "fb_grey"));
    EXPECT_FALSE(Shown(logout, "fb_blue"));
    auto* main = dynamic_cast<Dialog*>(account->GetLayout()->FindWidget("main"));
    Click(dynamic_cast<Button*>(main->FindWidget("button_credits")));
    EXPECT_EQ(credits, 1);
    account->OnBack(Engine::String::Empty);
    // Gives the popup 60 frames, about a second, to close. The count of 1 also rules out a second
    // report during that time.
    Frames(60);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(account->IsLayoutBound());
}

// The title's settings button stays away while the account popup, or the credits it opened,
// cover the title, and the account popup's Credits still opens them the second time.
TEST_F(SettingsScreensTest, TheTitlesSettingsButtonStaysAwayUntilTheAccountPopupOpenedOverTheCreditsHasGone)
{
    Start("none");
    Hud& hud = Hud::GetInstance();
    SignInScreen* title = nullptr;
    ASSERT_TRUE(Until([&] {
        title = dynamic_cast<SignInScreen*>(hud.GetTopScreen());
        return title != nullptr && title->IsPlayShown() && hud.CanShowScreen();
    }));
    LoginScreenSettings* settings = title->GetSettingsController();
    ASSERT_NE(settings, nullptr);
    // This opens the account popup through the title's settings controller, so the controller
    // knows about it and can report it through GetOpenedPopup.
    settings->OnFourthButton();
    SettingsLogoutMenuScreen* account = nullptr;
    // Sets account anew from the front screen on each try, so pressCredits may use it only after
    // this has succeeded.
    const auto accountInFront = [&] {
        account = dynamic_cast<SettingsLogoutMenuScreen*>(hud.GetTopScreen());
        return account != nullptr && account->IsLayoutBound() && hud.CanShowScreen();
    };
    const auto pressCredits = [&] {
        auto* main = dynamic_cast<Dialog*>(account->GetLayout()->FindWidget("main"));
        Click(dynamic_cast<Button*>(main->FindWidget("button_credits")));
        return Until([&] {
            auto* credits = dynamic_cast<CreditsScreen*>(hud.GetTopScreen());
            return credits != nullptr && credits->IsLayoutBound() && hud.CanShowScreen();
        });
    };
    // The second round presses Credits on a popup that has already been covered once and come
    // back, which shows that returning to it leaves the button working.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Until(accountInFront)) << "round " << round;
        ASSERT_TRUE(pressCredits()) << "round " << round;
        EXPECT_EQ(settings->GetOpenedPopup(), Engine::String(LoginScreenSettings::kCreditsScreen));
        ASSERT_NE(hud.PopScreen(true), nullptr);
        ASSERT_TRUE(Until(accountInFront)) << "round " << round;
        // One update lets the settings controller notice that the credits have gone and the
        // account popup is in front again.
        m_app->Update(16.0f);
        EXPECT_FALSE(settings->IsShown()) << "round " << round << ": the account popup is back in front";
        EXPECT_EQ(settings->GetOpenedPopup(), Engine::String(LoginScreenSettings::kAccountScreen));
    }
    account->OnBack(Engine::String::Empty);
    ASSERT_TRUE(Until([&] {
        // All three are needed: the controller has forgotten the popup, the title is in front, and
        // the popup's layout is released. Only then must the settings button be back.
        return settings->GetOpenedPopup().IsEmpty() && hud.GetTopScreen() == title && !account->IsLayoutBound();
    }));
    EXPECT_TRUE(settings->IsShown());
}

// A map kept from an earlier visit has run its pending action; Play on the title starts it
// afresh, as a first showing would, rather than with nothing to do.
TEST_F(SettingsScreensTest, PlayOnTheTitleStartsAKeptMapAfresh)
{
    Start("none");
    Hud& hud = Hud::GetInstance();
    hud.Enable();
    auto* map = dynamic_cast<MapScreen*>(hud.ShowScreenByClassName("MapScreen"));
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(Until([&] { return map->GetMapManager() != nullptr && !map->IsStartingUp() && hud.CanShowScreen(); }));
    // Makes sure the map has used up its first action. Otherwise the last check could pass on a
    // value left from the first showing.
    ASSERT_EQ(map->GetPendingAction(), MapScreen::eAction_None);
    hud.ShowSignIn();
    SignInScreen* title = nullptr;
    ASSERT_TRUE(Until([&] {
        title = dynamic_cast<SignInScreen*>(hud.GetTopScreen());
        return title != nullptr && title->IsPlayShown() && hud.CanShowScreen();
    }));
    title->OnPlayPressed("");
    // Read before any further update, while the action is still waiting for the map to carry it
    // out.
    EXPECT_EQ(map->GetPendingAction(), MapScreen::eAction_Initial);
}

// Plain ints, so that the three channels can be added up (white gives 765) and compared without
// unsigned arithmetic.
struct Rgb {
    int r, g, b;
};
// Takes the first three bytes of the pixel as red, green and blue. The coordinates are cast to
// unsigned, so they must not be negative and must lie within the image.
Rgb At(const Tools::Image& _image, int _x, int _y)
{
    const uint8_t* p = _image.At(uint32_t(_x), uint32_t(_y));
    return {p[0], p[1], p[2]};
}

TEST(SettingsScreensHeadless, ARunOfTheTabMenuDrawsTheSettingsPageBesideItsTabs)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen HudTabLayout --frames 200", image));
    // In the 640 x 1040 run: the menu's panel from x 20 to 520, the settings page's title at
    // y 155 and its buttons from y 255, 95 apart; the tabs at x 560 from y 220, 100 apart,
    // the settings tab (the last) selected in orange, the others on violet faces.
    EXPECT_LT(Testing::DarkestInRow(image, 155, 190, 350), 200) << "the page's title";
    EXPECT_LT(Testing::DarkestInRow(image, 255, 230, 350), 200) << "the music switch's label";
    // Third button row: 255 + 2 x 95 = 445.
    EXPECT_LT(Testing::DarkestInRow(image, 445, 200, 340), 200) << "the credits button's label";
    EXPECT_TRUE(Testing::IsPanelPixel(image.At(560u, 206u))) << "the messages tab's violet face";
    // Fourth tab: 220 + 3 x 100 = 520. The point lies left of the tab's centre at x 560. Orange
    // means much red and little blue, hence the two limits.
    const Rgb selected = At(image, 530, 520);
    EXPECT_GT(selected.r, 200) << "the selected tab's art";
    EXPECT_LT(selected.b, 100);
    EXPECT_TRUE(Testing::IsPanelPixel(image.At(270u, 620u))) << "the panel between the buttons";
    // Beside the menu the map shows through the backdrop at half its light: its white clouds
    // and flowers there turn grey.
    int brightest = 0;
    // Looks for the brightest pixel in the strip right of the tabs. White adds up to 765 and at
    // half light to about 382, so a limit of 600 tells the darkened map from a map in full light.
    for (int y = 0; y < 940; ++y)
        for (int x = 600; x < 640; ++x)
            brightest = std::max(brightest, At(image, x, y).r + At(image, x, y).g + At(image, x, y).b);
    EXPECT_LT(brightest, 600) << "the darkened map";
}

} // namespace
} // namespace Kelvane::Fizzgrove

namespace Kelvane::Fizzgrove {
namespace {

// Checks the credits opened directly, without the menu: enough text inside the pane, and the
// version label below it at a fixed height.
TEST(SettingsScreensHeadless, ARunOfTheCreditsDrawsEntriesInsideThePaneAndTheVersionBelow)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen CreditsScreen --frames 100", image));
    // The pane shows from y 140 to 860; where the entries are depends on the run's clock, so
    // the test counts the rows that text crosses there.
    int textRows = 0;
    // Samples every fourth row from 150 to 858, 178 rows in all. A row counts once if anything
    // darker than 200 lies between x 150 and 490, however much text it crosses.
    for (int y = 150; y < 860; y += 4)
        textRows += Testing::DarkestInRow(image, y, 150, 490) < 200 ? 1 : 0;
    EXPECT_GT(textRows, 10) << "a view's worth of entries";
    EXPECT_LT(Testing::DarkestInRow(image, 918, 140, 260), 200) << "the version label";
}

} // namespace
} // namespace Kelvane::Fizzgrove

namespace Kelvane::Fizzgrove {
namespace {

// Shows the popup three times in one game and compares the player's record after each, then reads
// the analytics log to see that every answer was reported with its own showing number.
TEST_F(SettingsScreensTest, TheLikePopupCountsEachShowingAndKeepsTheLikeOnce)
{
    Start("none");
    Hud& hud = Hud::GetInstance();
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    ASSERT_NE(player, nullptr);
    // Liked twice, closed the third time.
    for (uint32_t showing = 1; showing <= 3; ++showing) {
        auto* like = dynamic_cast<GUIScreen*>(hud.ShowScreenByClassName("SendToFacebook"));
        ASSERT_NE(like, nullptr) << "showing " << showing;
        ASSERT_TRUE(Until([&] { return like->IsLayoutBound() && hud.CanShowScreen(); })) << "showing " << showing;
        EXPECT_EQ(player->GetSendToFacebook().timesShown, showing);
        // The Okay button belongs to the "main" dialog and the back button to "background", so the
        // third showing looks in a different parent.
        const char* dialog = showing < 3 ? "main" : "background";
        auto* parent = dynamic_cast<Dialog*>(like->GetLayout()->FindWidget(dialog));
        ASSERT_NE(parent, nullptr);
        Click(dynamic_cast<Button*>(parent->FindWidget(showing < 3 ? "button_okay" : "button_back")));
        // Also checked after the third showing, where the popup is only closed: closing must not
        // take back the earlier like.
        EXPECT_TRUE(player->GetSendToFacebook().hasClickedLike);
        // The popup has to be fully gone before the next round, so that asking for it again is a
        // new showing and is counted.
        ASSERT_TRUE(Until([&] { return !like->IsLayoutBound() && hud.CanShowScreen(); }));
    }
    std::vector<std::string> answers;
    // The event log lies in the test's own cache folder and holds one event per line, so it can be
    // searched line by line without a JSON parser.
    std::istringstream lines(Engine::Testing::TempFolders::Get(m_folders.Caches() / ClientSideAnalytics::kEventLogFile));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\"name\":\"fb_like\"") == std::string::npos)
            continue;
        // Each parameter as ["name","value"].
        const auto value = [&line](const std::string& _name) {
            const std::string key = "[\"" + _name + "\",\"";
            const size_t at = line.find(key);
            return at == std::string::npos ? "<none>" : line.substr(at + key.size(), line.find('"', at + key.size()) - at - key.size());
        };
        answers.push_back(value("fb_like_response") + " " + value("shown_times"));
    }
    // The whole list is compared, so an extra event, a lost one or a different order fails as
    // well.
    EXPECT_EQ(answers, (std::vector<std::string>{"like 1", "like 2", "close 3"}));
}

// Pressing the sign-in button of the offer without a connection must bring up the no-connection
// popup in place of a sign-in.
TEST_F(SettingsScreensTest, OfflineTheConnectOfferLeadsToTheNoConnectionPopup)
{
    Start("none");
    Hud& hud = Hud::GetInstance();
    auto* offer = dynamic_cast<GUIScreen*>(hud.ShowScreenByClassName("FacebookScreen"));
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(Until([&] { return offer->IsLayoutBound() && hud.CanShowScreen(); }));
    auto* win = dynamic_cast<Dialog*>(offer->GetLayout()->FindWidget("win"));
    ASSERT_NE(win, nullptr);
    Click(dynamic_cast<Button*>(win->FindWidget("signin")));
    ASSERT_TRUE(Until([&] {
        Engine::Screen* front = hud.GetTopScreen();
        return front != nullptr && front->GetClass()->GetName() == "NoConnectionScreen";
    }));
}

// Reading the result also clears it, so the screen can be shown again without an old answer being
// taken for a new one. The test answers it twice, first with back and then with connect.
TEST_F(SettingsScreensTest, TheInformationScreensAnswerIsReadOnceAndConnectLeadsToTheSignInPopup)
{
    Start("none");
    Hud& hud = Hud::GetInstance();
    const auto show = [this, &hud] {
        auto* info = dynamic_cast<FacebookInformationScreen*>(hud.ShowScreenByClassName("FacebookInformationScreen"));
        // EXPECT is used here because GoogleTest's ASSERT macros return without a value, which a
        // lambda that returns a pointer cannot do. The callers check the pointer.
        EXPECT_NE(info, nullptr);
        EXPECT_TRUE(info == nullptr || Until([&] { return info->IsLayoutBound() && hud.CanShowScreen(); }));
        return info;
    };
    FacebookInformationScreen* info = show();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->GetBackButton(), nullptr);
    Click(info->GetBackButton());
    EXPECT_EQ(info->GetResult(), FacebookInformationScreen::eResult_Declined);
    EXPECT_EQ(info->GetResult(), FacebookInformationScreen::eResult_None) << "read once";
    ASSERT_TRUE(Until([&] { return !info->IsLayoutBound() && hud.CanShowScreen(); }));

    // The second showing must bring back the same screen object. That is why info can still be
    // used below, and why a result left over from the first showing would matter.
    ASSERT_EQ(show(), info);
    Click(info->GetConnectButton());
    EXPECT_EQ(info->GetResult(), FacebookInformationScreen::eResult_Accepted);
    ASSERT_TRUE(Until([&] {
        Engine::Screen* front = hud.GetTopScreen();
        return front != nullptr && front->GetClass()->GetName() == "SignInPopup" && hud.CanShowScreen();
    }));
}

// One run per popup, with the heights to look at kept in a table. Text is found as a dark pixel in
// a row, and the panel by the colour of a single point between the title and the button.
TEST(SettingsScreensHeadless, RunsOfTheSocialPopupsDrawTheirPanelsTitlesAndButtons)
{
    // In the 640 x 1040 run (the layouts 40 down) each popup's title sits at y 420 (the
    // flock's at 260) and its button's label at y 640 (the flock's at 740), dark on the panel.
    struct Case {
        const char* screen;
        int titleY;
        int buttonY;
        int panelX;
        int panelY;
    };
    // The rows lie 5 pixels below the heights given above, for example 425 for a title at 420, so
    // that they cut through the letters.
    for (const Case& test : {Case{"FacebookScreen", 425, 645, 120, 545}, Case{"SendToFacebook", 425, 645, 120, 545},
                             Case{"InviteFriendsScreen", 425, 645, 120, 545},
                             Case{"FacebookInformationScreen", 425, 645, 120, 545},
                             Case{"JoinedTheFlockScreen", 265, 745, 320, 690}}) {
        Tools::Image image;
        ASSERT_TRUE(Testing::ShootGame(std::string("--screen ") + test.screen + " --frames 100", image));
        EXPECT_LT(Testing::DarkestInRow(image, test.titleY, 150, 490), 200) << test.screen << ": the title";
        EXPECT_LT(Testing::DarkestInRow(image, test.buttonY, 260, 380), 200) << test.screen << ": the button's label";
        EXPECT_TRUE(Testing::IsPanelPixel(image.At(uint32_t(test.panelX), uint32_t(test.panelY)))) << test.screen << ": the panel";
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove

namespace Kelvane::Fizzgrove {
namespace {

// The credits need Latin letters, which a Korean game does not keep loaded. The screen loads that
// font pack for itself and must give it back when it closes.
TEST_F(SettingsScreensTest, InKoreanTheCreditsHoldTheLatinFontsWhileTheyShow)
{
    setenv("KELVANE_LANGUAGE", "ko", 1);
    Start("none");
    // The language is taken up during Start. Removing the variable at once keeps later tests from
    // starting in Korean.
    unsetenv("KELVANE_LANGUAGE");
    ASSERT_EQ(LocalDataStore::GetInstance().GetLanguage(), 1) << "Korean";
    Hud& hud = Hud::GetInstance();
    auto* credits = dynamic_cast<CreditsScreen*>(hud.ShowScreenByClassName("CreditsScreen"));
    ASSERT_NE(credits, nullptr);
    ASSERT_TRUE(Until([&] { return credits->IsScrolling() && hud.CanShowScreen(); }));
    EXPECT_TRUE(credits->HoldsEnglishFonts());
    // Language 0 is the one whose fonts the credits borrow; the game itself runs in language 1
    // here.
    EXPECT_TRUE(GameHelper::IsResourcePackLoaded(Engine::Localization::GetFontPackId(0)));
    credits->OnBack(Engine::String::Empty);
    ASSERT_TRUE(Until([&] { return !credits->IsLayoutBound() && hud.CanShowScreen(); }));
    EXPECT_FALSE(credits->HoldsEnglishFonts());
    // The pack being unloaded shows that the credits were its last holder, so a load without a
    // matching release would be noticed here.
    EXPECT_FALSE(GameHelper::IsResourcePackLoaded(Engine::Localization::GetFontPackId(0))) << "given back";
}

// The game services popup over the platform's stand-in: its view buttons do nothing until the
// platform's player is signed in, then open the service's views; back closes it.
TEST_F(SettingsScreensTest, TheGameServicesPopupOpensThePlatformsViewsOnlyForASignedInPlayer)
{
    using View = GameService::Service::ViewState;
    GameService::Service service(GameService::Settings{m_folders.Documents().string(), false, ""});
    GameService::Service::SetShared(&service);
    Start("none");
    GameServicesManager::GetInstance().GetComponent()->Initialise();
    Hud& hud = Hud::GetInstance();
    hud.Enable();
    auto* popup = hud.ShowPopup<GameServicesPopup>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(Until([&] { return popup->GetLayout() != nullptr && hud.CanShowScreen(); }));

    Click(PageButton(popup, "achievements_button"));
    Click(PageButton(popup, "leaderboards_button"));
    Frames(5);
    EXPECT_FALSE(service.GetPresentedView().has_value()) << "no platform player";
    // The presses without a player must also leave the popup open.
    EXPECT_EQ(hud.GetTopScreen(), popup);

    service.SetSignedIn(true, "Ana");
    const struct {
        const char* button;
        View view;
    } cases[] = {{"achievements_button", View::Achievements}, {"leaderboards_button", View::Leaderboards}};
    for (const auto& c : cases) {
        Click(PageButton(popup, c.button));
        // The view is an optional, and an empty one never equals a value, so this checks both that
        // a view was opened and that it is the right one.
        EXPECT_EQ(service.GetPresentedView(), c.view) << c.button;
        // Ends the open view before the next button is tried, after which the popup must still be
        // in front.
        service.FinishView();
        Frames(2);
    }
    EXPECT_EQ(hud.GetTopScreen(), popup);

    EXPECT_TRUE(popup->HandleBack());
    EXPECT_TRUE(Until([&] { return hud.GetTopScreen() != popup && hud.CanShowScreen(); }));
    // The order matters: the game goes first, then the shared pointer is cleared, and the service
    // itself is destroyed on return. Left to the fixture, the game would outlive the service it
    // uses.
    m_app.reset();
    GameService::Service::SetShared(nullptr);
}

} // namespace
} // namespace Kelvane::Fizzgrove
