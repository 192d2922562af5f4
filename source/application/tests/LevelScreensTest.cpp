// The screens around a level in the offline game: the loading overlay, the level screen
// behind it, level 1's information with its free-boost offer, and the boost popups.
#include "crosslane/Hivelet/HiveletAdsServiceCpp.h"
#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "crosslane/Hivelet/SessionServiceCpp.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Time.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/tests/LocalEventTesting.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/application/tests/FramePixels.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/game/Characters/CharacterHelper.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/GameInfoView.h"
#include "source/game/hud/NoAdvertsAvailable.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/DLCAssetInfo.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/ContinueGameScreenBase.h"
#include "source/maphud/Hud.h"
#include "source/maphud/SummaryScreens.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/BoostPopups/FreeBoostPopup.h"
#include "source/screens/ContentScreens/DownloadContentScreen.h"
#include "source/screens/LevelInfo/LevelInfoScreen.h"
#include "source/screens/Loading/LoadingGraphics.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/PurchaseScreen/PurchaseLivesScreen.h"
#include "source/screens/SummaryScreen/SummaryWorld.h"
#include "testsupport/AnalyticsCapture.h"
#include "zcs/session/Session.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// Runs the game offline, frame by frame, and checks what the screens around a level show, which
// screen comes next and what is logged. The fixture starts the application and switches the
// rewarded offers on. A case then sets up its settings, events or stars, opens a screen, and steps
// frames until the screen manager has settled. The screen manager, the services and several Game
// flags are shared by the whole process, so cases put back much of what they change. Screens keep
// pointers to the levels they are given, so a level has to outlive its showing. The derived
// fixtures either draw over the offscreen view or hold back a level's pack.
class LevelScreensTest : public Fizzgrove::Testing::RunningGameTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base set-up returns from that function alone, so it is asked
        // for here before anything is built on a half-made environment.
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        // A case that reads its frames has the game set the graphics up afresh over the
        // offscreen view, so that the screen is the view's size.
        if (m_drawn)
            Engine::Platform::ShutdownGraphics();
        m_app.reset(new FGApplication());
        m_app->Initialise();
        // The free-boost offer's openers ask for it only where incentivised adverts are allowed.
        // Set first: a change of the remote settings reads the adverts' and events' settings again.
        SetRemote(R"({"adSettings": {"incentivisedAdsOn": true, "incentivisedAdLevel": 0}})");
    }

    // Steps the game 16 ms a frame until _condition holds, and gives up after 60 seconds of real
    // time. The condition is tested before the first step, so one that already holds costs no
    // frame. It may be called many times and once more at the end, so it should only look and not
    // change anything.
    template <typename F>
    bool Frames(F _condition)
    {
        // The limit is on the steady clock and not on game time: a frame stands for 16 ms however
        // long it takes to run, and a change of the system's time does not move the deadline.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!_condition() && std::chrono::steady_clock::now() < deadline)
            m_app->Update(16.0f);
        // Asked afresh, so a condition that came true in the very last frame before the deadline
        // still counts as met. On a timeout the answer is false, and the caller decides whether
        // that ends the case.
        return _condition();
    }
    // Level 1's information over the title screen, its layout bound.
    LevelInfoScreen* ShowLevelInfo(int32_t _playMode, MapDescriptionLevel* _level = nullptr, bool _fromMap = true)
    {
        // The popup is opened over a settled title screen: the id alone is not enough, since the
        // screen manager may still be in a transition and not ready to show another screen.
        EXPECT_TRUE(Frames([] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kSignInScreenId
                                       && Hud::GetInstance().CanShowScreen(); }));
        auto* info = Hud::GetInstance().ShowPopup<LevelInfoScreen>();
        EXPECT_NE(info, nullptr);
        // EXPECT_NE records the failure but goes on, and a function that returns a value cannot
        // use the ASSERT forms, so the null is handed back for the caller to stop on.
        if (info == nullptr)
            return nullptr;
        // The level, the mode and the origin are all given before the next frame is run, so they
        // are in place by the time the wait below sees the layout bound. The level is passed by
        // pointer and must live as long as the screen shows it.
        info->SetLevel(_level != nullptr ? _level : &m_level);
        info->SetPlayMode(_playMode);
        // The two origin flags are kept opposite here: either the map opened the information, or a
        // finished level did. The origin decides where Close leads.
        info->SetOrigin(_fromMap, !_fromMap);
        EXPECT_TRUE(Frames([&] { return info->IsLayoutBound() && Hud::GetInstance().CanShowScreen(); }));
        return info;
    }
    // Looks a widget up in two steps, first the dialog and then the name inside it, so a name is
    // searched for in that one dialog. The layout must be bound already. Gives null when the
    // dialog is missing, is not a Dialog, or has no such widget.
    static Widget* In(GUIScreen& _screen, const char* _dialog, const char* _name)
    {
        auto* dialog = dynamic_cast<Dialog*>(_screen.GetLayout()->FindWidget(_dialog));
        return dialog != nullptr ? dialog->FindWidget(_name) : nullptr;
    }

    // Merges _settings into the remote settings, as a downloaded document would.
    static void SetRemote(const char* _settings)
    {
        Json::Value root;
        // A failed assertion leaves just this function. The text is printed with it, since many
        // cases pass their own settings.
        ASSERT_TRUE(Json::Reader().parse(_settings, root)) << _settings;
        auto* remote =
            Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>();
        ASSERT_NE(remote, nullptr);
        // The document is wrapped as the single entry of a "settingsList" array, the form in which
        // ApplyABSettings takes its blocks.
        Json::Value block;
        block["settingsList"].append(root);
        remote->ApplyABSettings(block);
    }
    // The shipped remote settings turn adverts off; the rewarded cases turn them on.
    static Engine::Adverts::AdManager& Adverts()
    {
        auto* adverts = Engine::Adverts::AdManager::GetInstance();
        EXPECT_NE(adverts, nullptr);
        // Adverts are switched on at each call, so some cases call this for that effect alone and
        // drop the result. It has to come after SetRemote, because a change of the remote settings
        // reads the adverts' settings again.
        adverts->SetAdvertsOff(false);
        return *adverts;
    }

    // The ads client needs a player identity; nothing here reaches a server (the port is closed).
    static Crosslane_Legacy::Hivelet::HiveletAdsServiceCpp* OfflineAdsClient()
    {
        using namespace Crosslane_Legacy::Hivelet;
        // Both services come from the registry. If either is not registered the result is null,
        // and the cases that use the client assert on it.
        auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
        auto* platform = registry->GetService<HiveletPlatformCpp>();
        auto* ads = registry->GetService<HiveletAdsServiceCpp>();
        if (platform == nullptr || ads == nullptr)
            return nullptr;
        zcs::IdentitySessionParameters offline;
        offline.serverUrl = "http://127.0.0.1:9";
        offline.clientId = "fizzgrove";
        // The session is set on the platform before the ads client is initialised, so the identity
        // is there when the client starts.
        platform->SetSession(std::make_shared<SessionServiceCpp>(std::make_shared<zcs::Session>(offline)));
        ads->Initialise();
        return ads;
    }

    // Plays the level to its first shot, then retries it with the player's bird: the retry's
    // intro card must play with its art.
    void RetryPlaysTheIntroCardWithItsArt(bool _guestFirst)
    {
        // The information is opened before the guest flag is set, because opening it sets that
        // flag itself from the bird selected. The other way round, _guestFirst would be
        // overwritten.
        LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlainPlay);
        ASSERT_NE(info, nullptr);
        Game::SetPlayingWithGuestBird(_guestFirst);
        info->OnPlayPressed();
        auto* screen = dynamic_cast<GameScreen*>(Hud::GetInstance().FindCachedScreen("GameScreen"));
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(Frames([&] { return screen->GetGame() != nullptr; }));
        // The reference is used on both sides of the retry: Restart is expected to start the level
        // again within the same Game object.
        Game& game = *screen->GetGame();
        // The first start's card plays out; its pack goes with it.
        ASSERT_TRUE(Frames([&] { return game.GetCurrentStateId() == Game::kStatePlaying; }));

        Game::SetPlayingWithGuestBird(false);
        // The capture begins after the first start has reached play, so messages about packs from
        // that start do not count against the retry.
        testing::internal::CaptureStderr();
        game.Restart();
        // The wait ends at the intro card or at play, whichever comes first. Without the second
        // half, a retry that skips its card would run into the full 60 seconds; with it, the check
        // on the card's id below tells the two apart.
        const bool carded = Frames([&] {
            return GameInfoView::IsIntroCard(game.GetInfoView()->GetCurrentId())
                || game.GetCurrentStateId() == Game::kStatePlaying;
        });
        // The captured text is taken before any assertion, so a failure cannot leave the capture
        // open. Google Test allows one stderr capture at a time, and the next case that starts one
        // would abort.
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(carded);
        EXPECT_TRUE(GameInfoView::IsIntroCard(game.GetInfoView()->GetCurrentId())) << "no intro card on the retry";
        ASSERT_NE(game.GetInfoView()->GetCurrent(), nullptr);
        EXPECT_NE(game.GetInfoView()->GetCurrent()->GetPlayer(), nullptr) << "the card plays without its art";
        EXPECT_EQ(log.find("is not loaded"), std::string::npos) << log;
    }

    // Level 1 of the main map. It is a member and not a local because screens and the running game
    // hold its address; some cases compare that address to see that the very same level is played.
    MapDescriptionLevel m_level{kMainMapId, 1, nullptr};
    // Whether the graphics are set up again over the offscreen view. SetUp reads it, so a derived
    // fixture must set it in its constructor.
    bool m_drawn = false;
};

// The level information drawn over the offscreen view.
class LevelInfoDrawnTest : public LevelScreensTest {
protected:
    // Set in the constructor because Google Test calls SetUp after construction; a value set in a
    // test's body would come too late.
    LevelInfoDrawnTest() { m_drawn = true; }
};

// Levels drawn over the offscreen view.
class LevelsDrawnTest : public LevelScreensTest {
protected:
    LevelsDrawnTest() { m_drawn = true; }
};

// The device's link as the reachability check reads it, for the test's length.
class Reachable {
public:
    // The environment variable is overwritten if it exists, and the destructor removes it instead
    // of bringing an earlier value back. Two of these should therefore not overlap: the end of the
    // inner one would clear the outer one's link.
    explicit Reachable(const char* _link) { ::setenv("KELVANE_REACHABILITY", _link, 1); }
    ~Reachable() { ::unsetenv("KELVANE_REACHABILITY"); }
    // Changes the link in the middle of a case, to see what a running screen does when it goes.
    void Set(const char* _link) { ::setenv("KELVANE_REACHABILITY", _link, 1); }
};

TEST_F(LevelScreensTest, LevelInfoShowsTheTitleObjectiveAndStarsAndItsPlayStartsTheLevelOnce)
{
    // Two of the three stars are on the player's record before the information opens, so the
    // silver and bronze icons are expected and the gold one is not.
    ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().SetStars(kMainMapId, 1, 2);
    LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlainPlay);
    ASSERT_NE(info, nullptr);
    auto* title = dynamic_cast<TextLabel*>(In(*info, "content", "text_level_name"));
    auto* objective = dynamic_cast<TextLabel*>(In(*info, "content", "text_objective"));
    ASSERT_TRUE(title != nullptr && objective != nullptr);
    EXPECT_EQ(std::string(title->GetText().CStr()), "LEVEL 1");
    EXPECT_EQ(std::string(objective->GetText().CStr()), "Pop the Top");
    // Two stars hide only the gold star; a level that is not hard has no hard decoration.
    EXPECT_FALSE(In(*info, "content", "icon_gold_star")->IsVisible());
    EXPECT_TRUE(In(*info, "content", "icon_silver_star")->IsVisible());
    EXPECT_TRUE(In(*info, "content", "icon_bronze_star")->IsVisible());
    // The slot of a star not won shows empty under it.
    for (const char* slot : {"star_slot1", "star_slot2", "star_slot3"})
        EXPECT_TRUE(In(*info, "content", slot)->IsVisible()) << slot;
    EXPECT_FALSE(info->GetLayout()->FindWidget("hard_level")->IsVisible());
    // The board picture shows the level's own bubbles: level 1's top five rows, 53 bubbles of
    // blue (2), green (3) and yellow (8) only.
    Engine::Node* board = info->GetLayout()->FindDescendant("objective_picture");
    // The picture's children are walked as siblings, and those that are images are counted by
    // their texture. Anything else under the board is passed over.
    ASSERT_NE(board, nullptr);
    std::map<uint32_t, int> colours;
    for (Engine::Node* bubble = board->GetFirstChild(); bubble != nullptr; bubble = bubble->GetNextSibling())
        if (auto* image = dynamic_cast<Image*>(bubble))
            ++colours[image->GetDrawer()->GetTextureId()];
    // The counts are 17 + 19 + 17 = 53, and each texture's id ends in its colour's number: 02, 03
    // and 08. Comparing whole maps also fails the case if a fourth texture turns up.
    EXPECT_EQ(colours, (std::map<uint32_t, int>{{0x5A0C0E02, 17}, {0x5A0C0E03, 19}, {0x5A0C0E08, 17}}));
    // Plain play: only the plain play dialog.
    EXPECT_TRUE(info->GetLayout()->FindWidget("play_dialog")->IsVisible());
    EXPECT_FALSE(info->GetLayout()->FindWidget("play_with_booster")->IsVisible());

    testing::internal::CaptureStderr();
    // Pressed twice with no frame in between, as a quick double tap would do: the second press has
    // to find the start already under way.
    info->OnPlayPressed();
    info->OnPlayPressed();
    const std::string log = testing::internal::GetCapturedStderr();
    // The first and the last match are the same position when the line was logged at most once.
    // With no match at all both are npos and equal too, so the lookup of the level's screen just
    // below is what shows that a start took place.
    EXPECT_EQ(log.find("Screen: GameScreen"), log.rfind("Screen: GameScreen")) << "one start:\n" << log;
    auto* level = dynamic_cast<GameScreen*>(Hud::GetInstance().FindCachedScreen("GameScreen"));
    ASSERT_NE(level, nullptr);
    // The wait covers the overlay as well as the game, so the case ends with the level open to
    // view and not in the middle of loading.
    EXPECT_TRUE(Frames([&] { return level->GetGame() != nullptr && !LoadingGraphics::GetInstance().IsShown(); }));
    // Addresses are compared: the screen plays the level object it was given and not a copy of it.
    EXPECT_EQ(level->GetLevel(), &m_level);
}

TEST_F(LevelScreensTest, ARetriedLevelPlaysItsIntroCardAgainWithItsArt)
{
    RetryPlaysTheIntroCardWithItsArt(false);
}

// A guest bird's run loads neither the objective's theme nor its heralds: retried with the
// player's bird, the level loads them.
TEST_F(LevelScreensTest, AGuestBirdsLevelRetriedWithThePlayersBirdPlaysItsIntroCardWithItsArt)
{
    RetryPlaysTheIntroCardWithItsArt(true);
    // The flag is static and outlives the case. The helper clears it on its way, but an assertion
    // that fails before that point returns early with the flag still set.
    Game::SetPlayingWithGuestBird(false);
}

TEST_F(LevelScreensTest, AHardLevelNotYetWonPlaysItsHeaderOverTheHardDecoration)
{
    // Marked before the opening. No stars are set for the level in this case, so it counts as not
    // yet won, which is the state the decoration is for.
    m_level.SetHardLevel(true);
    LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlainPlay);
    ASSERT_NE(info, nullptr);
    Widget* hard = info->GetLayout()->FindWidget("hard_level");
    ASSERT_NE(hard, nullptr);
    EXPECT_TRUE(hard->IsVisible());
    EXPECT_FALSE(info->GetLayout()->FindWidget("normal_level")->IsVisible());
    // The header is looked for as a child of the decoration and cast to the timeline player, so a
    // plain widget of the same name would not pass.
    auto* header = dynamic_cast<Engine::FlashPlayerNode*>(hard->FindChild("hard_header"));
    ASSERT_NE(header, nullptr) << "the header's timeline ships in the common pack";
    // The layout marks the header's place with this widget. The timeline must stand at exactly the
    // same position, so the values are compared and not a picture.
    Widget* mark = In(*info, "hard_level", "header_popup");
    ASSERT_NE(mark, nullptr);
    const Engine::Vec3 at = mark->GetTransform()->GetPosition();
    EXPECT_FLOAT_EQ(header->GetTransform()->GetPosition().x, at.x);
    EXPECT_FLOAT_EQ(header->GetTransform()->GetPosition().y, at.y);
    EXPECT_EQ(std::string(dynamic_cast<TextLabel*>(In(*info, "content", "text_level_name"))->GetText().CStr()),
              "Hard Level");
}

TEST_F(LevelScreensTest, ALevelBlastRetryShowsTheEventsTitleAndStarsAndCloseGoesBackToTheMap)
{
    MapDescriptionLevel blast(kLevelBlastMapId, 1, nullptr);
    EventService* events = EventService::Find();
    ASSERT_TRUE(events != nullptr && events->GetSaveData() != nullptr);
    // The event's save data says two stars while both map records below say none. The silver and
    // bronze icons can then come from the event's data alone.
    events->GetSaveData()->SetLevelBlastStars(2);
    // The map's record of the same number must not show.
    ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().SetStars(kLevelBlastMapId, 1, 0);
    ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress().SetStars(kMainMapId, 1, 0);
    // Opened as from a finished level, not from the map: this origin is what makes Close leave for
    // the map below.
    LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlainPlay, &blast, false);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(dynamic_cast<TextLabel*>(In(*info, "content", "text_level_name"))->GetText().CStr()),
              "Level Blast");
    EXPECT_FALSE(In(*info, "content", "icon_gold_star")->IsVisible());
    EXPECT_TRUE(In(*info, "content", "icon_silver_star")->IsVisible());
    EXPECT_TRUE(In(*info, "content", "icon_bronze_star")->IsVisible());

    // Close leaves the finished level for the map, in its neutral mode.
    auto* map = Hud::GetInstance().GetCachedScreen<MapScreen>();
    // The map's action is put to none first, so the initial action found after Close must have
    // been set by Close.
    map->SetMap(MapScreen::eAction_None);
    auto* close = dynamic_cast<Button*>(In(*info, "content", "button_back"));
    ASSERT_NE(close, nullptr);
    // The click signal is emitted by hand with the button's own name, which runs the same handlers
    // as a tap without placing a touch on the screen.
    close->m_clickSignal.Emit(close->GetName());
    // The current screen is already the map here, with no frame run since the click. The
    // transition is waited for afterwards, and the popup must be gone by its end.
    EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId(), Hud::kMapScreenId);
    EXPECT_EQ(map->GetPendingAction(), MapScreen::eAction_Initial);
    EXPECT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
    EXPECT_FALSE(Hud::GetInstance().IsPopupOpen());
}

// A map opening closed before its layout was built leaves no origin behind: the won summary's
// opening after it is not the map's, so its Close leaves the finished level for the map.
TEST_F(LevelScreensTest, AWonLevelsRetryClosesToTheMapAfterAMapOpeningClosedBeforeItsLayoutBuilt)
{
    Hud& hud = Hud::GetInstance();
    ASSERT_TRUE(Frames([&] { return hud.GetCurrentScreenId() == Hud::kSignInScreenId && hud.CanShowScreen(); }));
    // The map's opening, while the level's pack still holds the layout back; the back key closes it.
    const auto canBuild = GUIScreen::s_canBuildLayout;
    GUIScreen::s_canBuildLayout = [] { return false; };
    auto* info = hud.ShowPopup<LevelInfoScreen>(0, false, true, true, false);
    ASSERT_NE(info, nullptr);
    info->SetLevel(&m_level);
    info->SetOrigin(true, false);
    // Only the end of the opening transition is waited for. A wait for the layout, as
    // ShowLevelInfo does it, would run to its time limit while the hook says no.
    ASSERT_TRUE(Frames([&] { return hud.CanShowScreen(); }));
    EXPECT_FALSE(info->IsLayoutBound());
    // Closes the popup while it has an origin but no layout, which is the state in which that
    // origin could be left behind for the next opening.
    info->HandleBack();
    EXPECT_TRUE(Frames([&] { return hud.CanShowScreen() && !hud.IsPopupOpen(); }));
    GUIScreen::s_canBuildLayout = canBuild;

    LevelSummaryResult won;
    won.level = &m_level;
    // The summary opens the information through its own path, without SetOrigin being called here.
    // What counts as the origin is therefore whatever the screen holds after the earlier close.
    ASSERT_TRUE(SummaryWorld::GetInstance().ShowLevelInfo(won, false, false));
    // The same screen object is expected to come back for the second opening, which is why the
    // pointer from the first one is still watched.
    ASSERT_TRUE(Frames([&] { return info->IsLayoutBound() && hud.CanShowScreen(); }));
    auto* close = dynamic_cast<Button*>(In(*info, "content", "button_back"));
    ASSERT_NE(close, nullptr);
    close->m_clickSignal.Emit(close->GetName());
    EXPECT_EQ(hud.GetCurrentScreenId(), Hud::kMapScreenId);
}

TEST_F(LevelScreensTest, ALevelsAdvertRuleAppliesWhereverItsInformationOpens)
{
    // The rule is keyed by the level's number as text, and "1" matches m_level. The settings come
    // before Adverts(), since applying them reads the adverts' settings again.
    SetRemote(R"({"adSettings": {"incentivisedAdsOn": true, "incentivisedAdLevel": 0, "levelAds": {"1": "noads"}}})");
    Engine::Adverts::AdManager& adverts = Adverts();
    // Cleared first, so a forced provider found after the opening must have been put there by the
    // opening.
    adverts.SetForcedProvider(nullptr);
    // Opened as a lost level's try again opens it, not from the map.
    ASSERT_NE(ShowLevelInfo(LevelInfoScreen::kPlainPlay, nullptr, false), nullptr);
    EXPECT_NE(adverts.GetForcedProvider(), nullptr) << "level 1 plays without adverts";
    // The manager is a shared instance, so the forced provider is taken off again at the end of
    // the case.
    adverts.SetForcedProvider(nullptr);
}

// A "Boost_Adverts" event for the fireball, active for the next hour.
void StartFireballAdvertEvent()
{
    Json::Value entry;
    ASSERT_TRUE(Json::Reader().parse(
        R"({"event_type": "Boost_Adverts", "event_name": "Boosts", "boost_advert_reward_name": "fireball"})", entry));
    // The event's window runs from 60 seconds before now to 3600 seconds after it, in whole
    // seconds since the epoch. The margin before now keeps the event inside its window even if
    // another reading of the clock rounds differently.
    const Json::Int64 now = Json::Int64(std::time(nullptr));
    entry["timestamp_start"] = now - 60;
    entry["timestamp_end"] = now + 3600;
    EventProperties* event = EventProperties::Create("Boost_Adverts");
    ASSERT_NE(event, nullptr);
    // The settings are read into the event before it is handed to the service, so the service does
    // not see it without its dates and boost name.
    event->ReadSettings(entry);
    EventService::Find()->AddEvent(event);
    // The state is set by hand instead of waiting for the service to start the event. The check
    // below then makes sure that this very event is the current one.
    event->SetState(EventProperties::kStateActive);
    ASSERT_EQ(EventService::Find()->GetCurrentEvent().Get(), event);
}

TEST_F(LevelScreensTest, ARunningBoostAdvertEventPlaysThroughItsOwnDialogWithTheFireball)
{
    // The event must be running before the information opens, because the opening shows one dialog
    // out of the ordinary offer and the event's own.
    StartFireballAdvertEvent();

    LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlayWithBoostOffer);
    ASSERT_NE(info, nullptr);
    Widget* own = info->GetLayout()->FindWidget("play_with_event_boost");
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->IsVisible());
    EXPECT_FALSE(info->GetLayout()->FindWidget("play_with_booster")->IsVisible());
    EXPECT_FALSE(info->GetLayout()->FindWidget("wanted_pigs")->IsVisible());
    EXPECT_EQ(std::string(dynamic_cast<TextLabel*>(In(*info, "play_with_event_boost", "boost_name"))->GetText().CStr()),
              "Fireball!");
    EXPECT_EQ(dynamic_cast<Image*>(In(*info, "play_with_event_boost", "boost_image"))->GetDrawer()->GetTextureId(),
              LevelInfoScreen::kFireballBoostImage);
    // Its boost button is the offer's.
    EXPECT_EQ(info->GetBoostButton(), In(*info, "play_with_event_boost", "boost_button"));
}

TEST_F(LevelScreensTest, MissingContentShowsTheDownloadNoticeAndAStartedLevelHoldsTheContentRoad)
{
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    auto* content = services->GetService<DLCManager>();
    auto* areas = services->GetService<MapDLCManager>();
    ASSERT_TRUE(content != nullptr && areas != nullptr);
    // A pack that is not downloaded becomes one level 1 needs.
    DLCAssetInfo* pack = content->FindPackId("dlc_event_collect_the_eggs_LNY");
    ASSERT_NE(pack, nullptr);
    // The case depends on this pack not being on the device. If it were already there, requiring
    // it would hold nothing back and the download notice would have no reason to show.
    ASSERT_EQ(pack->m_state, DLCManager::ePackState_None);
    // The pack's record belongs to the manager and is changed in place, so both values are kept to
    // be put back.
    const bool optional = pack->m_optional;
    const int32_t from = pack->m_level;
    pack->m_optional = false;
    // A pack that is not optional and is due from level 1 counts among those level 1 needs, so the
    // play button has to stop at it.
    pack->m_level = 1;
    LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlayWithBoostOffer);
    ASSERT_NE(info, nullptr);
    info->OnPlayPressed();
    // Put back right after the press, which has already made its check. Left as it was, the pack
    // would also stop the second press further down, and the level would not start.
    pack->m_optional = optional;
    pack->m_level = from;
    EXPECT_TRUE(Game::IsBoostOfferShown());
    EXPECT_NE(dynamic_cast<DownloadContentScreen*>(Hud::GetInstance().GetTopScreen()), nullptr)
        << Hud::GetInstance().GetShownNames().back().CStr();
    // The level's screen must not be in the shown stack: the notice comes instead of the start and
    // not on top of it.
    EXPECT_EQ(Hud::GetInstance().FindScreen(Hud::kGameScreenId), nullptr);

    // Closed, the notice gives the information back, whose plain play starts the level.
    ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
    // A result that is not null says that a screen was really closed. The information below it is
    // then waited for until it is on top and settled, since a press during the transition could be
    // lost.
    ASSERT_NE(Hud::GetInstance().PopScreen(true), nullptr);
    ASSERT_TRUE(Frames([&] { return Hud::GetInstance().GetTopScreen() == info && Hud::GetInstance().CanShowScreen(); }));
    info->OnPlayPressed();
    auto* level = dynamic_cast<GameScreen*>(Hud::GetInstance().FindCachedScreen("GameScreen"));
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(Frames([&] { return level->GetGame() != nullptr; }));
    // While the level is being played, both the packs' manager and the map areas' manager are
    // paused. They are checked as soon as the game exists.
    EXPECT_TRUE(content->m_paused);
    EXPECT_TRUE(areas->m_paused);
    // The title coming back runs the road again.
    ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
    Hud::GetInstance().ShowSignIn();
    ASSERT_TRUE(Frames([] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kSignInScreenId
                                   && Hud::GetInstance().CanShowScreen(); }));
    EXPECT_FALSE(content->m_paused);
    EXPECT_FALSE(areas->m_paused);
}

TEST_F(LevelScreensTest, TheOverlayShowsOnceTakesNoTouchesAndRestoresTheClearColour)
{
    ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
    LoadingGraphics& overlay = LoadingGraphics::GetInstance();
    // A colour picked for this case, so that the later comparison shows the overlay bringing back
    // what was set before it and not some default.
    Engine::Platform::SetClearColour(Engine::Colour(uint8_t(10), uint8_t(20), uint8_t(30), uint8_t(255)));
    const uint32_t before = Engine::Platform::GetClearColour().GetPacked();
    // The overlay is shared and its count runs on through the process, so the number is taken
    // before and just the difference is checked.
    const uint32_t openings = overlay.GetOpeningCount();
    // The second call comes while the overlay is already up and must change nothing: the count
    // goes up by one, not two.
    overlay.Show();
    overlay.Show();
    EXPECT_EQ(overlay.GetOpeningCount(), openings + 1);
    EXPECT_TRUE(overlay.IsOpeningPlaying()) << "its timeline ships in the common pack";
    EXPECT_FALSE(Engine::Window::s_instance->IsInputEnabled());
    EXPECT_NE(Engine::Platform::GetClearColour().GetPacked(), before);
    ASSERT_TRUE(Frames([&] { return !overlay.IsOpeningPlaying(); }));
    // The overlay is taken through its stages in order, each waited for: opening, closing, then
    // the fade. Input and the clear colour come back at the end of the fade, not at the end of the
    // closing.
    overlay.PlayOutro();
    EXPECT_TRUE(overlay.IsClosingPlaying());
    ASSERT_TRUE(Frames([&] { return !overlay.IsClosingPlaying(); }));
    overlay.FadeOut();
    EXPECT_FALSE(Engine::Window::s_instance->IsInputEnabled()) << "touches stay off while it fades";
    ASSERT_TRUE(Frames([&] { return !overlay.IsShown(); }));
    EXPECT_TRUE(Engine::Window::s_instance->IsInputEnabled());
    EXPECT_EQ(Engine::Platform::GetClearColour().GetPacked(), before);
}

// Level 1's objective pack is shadowed in the documents by a file that is no pack, so it
// does not load until the case takes the shadow away and loads it, as a finished download would.
class LevelLoadingTest : public LevelScreensTest {
protected:
    void SetUp() override
    {
        LevelScreensTest::SetUp();
        MapDescriptionLevelDetails details;
        // The level's details are read to learn its objective, since the objective decides which
        // pack the level needs.
        ASSERT_TRUE(GameScreen::LoadLevelDetails(m_level, details));
        m_pack = GameHelper::GetObjectiveResourcePack(details.gameObjective);
        // The pack may already be in memory from the game's start. It is unloaded so that the
        // level has to ask for it and meets the shadow file.
        GameHelper::UnloadResourcePack(m_pack);
        const std::string name = GameHelper::GetResourcePackName(m_pack);
        // Both scales are shadowed, so it does not matter which of the two the view's size makes
        // the game choose.
        for (const char* scale : {"_x2.pack", "_x4.pack"}) {
            m_shadows.push_back(m_folders.Documents() / "locale/EN" / (name + scale));
            std::filesystem::create_directories(m_shadows.back().parent_path());
            // The stream is a temporary and closes at the end of the statement, so the text is on
            // disk before the game can look for the file. The folders have to exist first, as a
            // stream does not create them.
            std::ofstream(m_shadows.back()) << "not a pack";
        }
        ASSERT_TRUE(Frames([] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kSignInScreenId
                                       && Hud::GetInstance().CanShowScreen(); }));
    }
    void Mount()
    {
        // The shadows go before the load: with them in place the load would meet the false file
        // again instead of the real pack.
        for (const auto& shadow : m_shadows)
            std::filesystem::remove(shadow);
        ASSERT_TRUE(GameHelper::LoadResourcePack(m_pack));
    }

    // The number of level 1's objective pack, found in SetUp. It is used to load the pack later
    // and to recognise it in the log.
    int32_t m_pack = 0;
    // The files written over the pack, one for each scale, kept so that Mount removes exactly
    // these.
    std::vector<std::filesystem::path> m_shadows;
};

TEST_F(LevelLoadingTest, NoGameIsMadeUntilThePacksLoadBackDoesNothingAndAPopupHoldsTheNewLevel)
{
    auto* level = dynamic_cast<GameScreen*>(Hud::GetInstance().StartLevel(&m_level));
    ASSERT_NE(level, nullptr);
    LoadingGraphics& overlay = LoadingGraphics::GetInstance();
    EXPECT_TRUE(overlay.IsShown());
    // Waits until the level has asked for its packs. From here on the missing pack is what holds
    // it back, and not a step before that.
    ASSERT_TRUE(Frames([&] { return level->ArePacksRequested(); }));
    const uint32_t closings = overlay.GetClosingCount();
    // For 30 frames the back key is pressed and must report itself handled, so that nothing behind
    // the level acts on it. The level may neither leave nor make a game in that time.
    for (int frame = 0; frame < 30; ++frame) {
        m_app->Update(16.0f);
        EXPECT_TRUE(level->HandleBack());
    }
    EXPECT_EQ(level->GetGame(), nullptr);
    EXPECT_TRUE(overlay.IsShown());
    // One closing is started in each of the 30 frames, so the count rises by exactly 30. This
    // shows that the overlay keeps moving while it waits.
    EXPECT_EQ(overlay.GetClosingCount(), closings + 30) << "the closing starts again every frame";
    // A popup comes in front while the level loads: the level starts held.
    auto* popup = Hud::GetInstance().ShowPopup<NoAdvertsAvailable>(1);
    ASSERT_NE(popup, nullptr);
    // The pack arrives while the popup is in front, so the game is made behind it and has to begin
    // paused.
    Mount();
    ASSERT_TRUE(Frames([&] { return level->GetGame() != nullptr; }));
    EXPECT_TRUE(level->GetGame()->IsPaused());
    ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
    // The level's own start closes what is open over it, else the popup is closed here.
    if (Hud::GetInstance().GetTopScreen() == popup)
        Hud::GetInstance().PopScreen();
    // With nothing left in front, the hold must end by itself: the case does not unpause the game.
    ASSERT_TRUE(Frames([&] { return !level->GetGame()->IsPaused(); }));
    // A retry on the same showing makes the level again, with no overlay to wait for.
    ASSERT_TRUE(Frames([&] { return !overlay.IsShown(); }));
    // Throws the game away but keeps the screen showing. The packs are in memory by now, so the
    // next game is made without a loading phase.
    level->DiscardGame();
    ASSERT_TRUE(Frames([&] { return level->GetGame() != nullptr; }));
    EXPECT_FALSE(level->IsLoading());

    // The same screen plays the next level and asks for the packs again.
    MapDescriptionLevel next(kMainMapId, 2, nullptr);
    ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
    // The cached screen is used again for the next level and no second one is made. Its record of
    // having asked for packs is cleared at once, before any frame runs, or level 2 would pass for
    // loaded with level 1's packs.
    EXPECT_EQ(Hud::GetInstance().StartLevel(&next), level);
    EXPECT_FALSE(level->ArePacksRequested());
    ASSERT_TRUE(Frames([&] { return level->GetGame() != nullptr; }));
    EXPECT_TRUE(level->ArePacksRequested());
    EXPECT_EQ(level->GetGame()->GetLevel(), &next);
}

TEST_F(LevelLoadingTest, PacksThatNeverLoadGiveUpAfterTheWaitAndTheTitleScreenComesBack)
{
    // The wait is cut to 300 ms so that the level gives up well inside the 60 seconds that Frames
    // allows. Mount is not called here, so the pack stays shadowed to the end.
    SetRemote(R"({"game": {"levelPackWaitMs": 300}})");
    testing::internal::CaptureStderr();
    auto* level = dynamic_cast<GameScreen*>(Hud::GetInstance().StartLevel(&m_level));
    ASSERT_NE(level, nullptr);
    const bool back = Frames([] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kSignInScreenId; });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(back);
    // Giving up must not leave a game behind that was made without its art.
    EXPECT_EQ(level->GetGame(), nullptr);
    // The message has to name the level, the pack and the wait, so all three are built into the
    // text searched for. The pack's number comes from SetUp and is not written out here.
    EXPECT_NE(log.find("level 1 cannot start: its packs (" + std::to_string(m_pack) + ") did not load within 300 ms"),
              std::string::npos)
        << log;
    // The overlay has to go on this path too. It holds the input off while it shows, so a title
    // screen under it could not be used.
    EXPECT_TRUE(Frames([] { return !LoadingGraphics::GetInstance().IsShown(); }));
}

TEST_F(LevelScreensTest, TheFreeBoostExplainsOnceThenGrantsOneBoostForAnEarnedReward)
{
    Reachable link("wifi");
    // The script is the list of result codes the provider sends for a video: here 1 for the reward
    // earned, then 2.
    Adverts().GetRewardedProvider().SetScript("1,2");
    LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlayWithBoostOffer);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->GetLayout()->FindWidget("play_with_booster")->IsVisible());
    ASSERT_NE(info->GetBoostButton(), nullptr);
    // The button's state follows the adverts frame by frame, so one frame is run before it is
    // read.
    m_app->Update(16.0f);
    EXPECT_TRUE(info->IsAdvertAvailable());
    EXPECT_TRUE(info->GetBoostButton()->IsTouchEnabled());

    // First press: only the explanation; back on it starts no video.
    info->OnFreeBoostPressed();
    ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
    auto* popup = dynamic_cast<FreeBoostPopup*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(popup, nullptr);
    // The explanation counts as seen once its popup shows, not when it is closed. This is why the
    // next press goes straight to the video.
    EXPECT_TRUE(ProgressLogic::GetInstance().GetPlayer()->HasCompletedTutorial(LevelInfoScreen::kFreeBoostTutorial));
    popup->HandleBack();
    ASSERT_TRUE(Frames([&] { return Hud::GetInstance().GetTopScreen() == info && Hud::GetInstance().CanShowScreen(); }));
    // Results arrive one a frame and the script has two codes, so five frames are enough for a
    // video started by mistake to show up as a boost or a finished flow.
    for (int frame = 0; frame < 5; ++frame)
        m_app->Update(16.0f);
    EXPECT_FALSE(Game::HasPendingBoosts());
    EXPECT_FALSE(info->IsFlowFinished());

    // A 2 or 3 without an earned reward grants nothing; 1 then 2 grant once, a later 3 nothing.
    info->OnAdResult(2);
    // The codes are handed straight to the screen, with no video running. The 9 lies outside the
    // range of codes and must be ignored in the same way.
    info->OnAdResult(3);
    info->OnAdResult(9);
    EXPECT_FALSE(Game::HasPendingBoosts());
    EXPECT_FALSE(info->IsFlowFinished());
    info->OnFreeBoostPressed();
    ASSERT_TRUE(Frames([&] { return info->IsFlowFinished(); }));
    // The flow has finished with its boost by now. A repeated 1 and a late 3 must not add a second
    // one.
    info->OnAdResult(1);
    info->OnAdResult(3);
    // Popping takes the boost out of the pending list, so the list being empty afterwards proves
    // that there was exactly one.
    EXPECT_EQ(Game::PopPendingBoost(), LevelInfoScreen::kDefaultBoost);
    EXPECT_FALSE(Game::HasPendingBoosts()) << "one boost";
    EXPECT_TRUE(Frames([] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kGameScreenId; }));
}

// The local guest-bird event running with _bird, as the game's calendar starts it.
void RunGuestBird(uint32_t _bird)
{
    LocalEventService* local = LocalEventService::Find();
    ASSERT_NE(local, nullptr);
    auto* kind = dynamic_cast<LocalEventGuestBirdProperties*>(local->GetEventProperties("Local_Guest_Bird"));
    ASSERT_NE(kind, nullptr);
    // The bird is set on the event's properties before the event starts, so that the event runs
    // with it from its beginning. Called while the event runs, as one case does, this changes the
    // bird and extends the event.
    kind->SetGuestBird(_bird);
    local->StartOrExtendEvent("Local_Guest_Bird", 3600, 0);
}

TEST_F(LevelScreensTest, TheFreeBoostWithoutLivesOpensTheLivesShopAndBeforeTheVideoLocksTheBirdChoice)
{
    Reachable link("wifi");
    Adverts().GetRewardedProvider().SetScript("1,2");
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // With the explanation marked as seen, the first press goes on to the check of lives instead
    // of opening the popup.
    player.MarkTutorialComplete(LevelInfoScreen::kFreeBoostTutorial);
    RunGuestBird(2);
    LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlayWithBoostOffer);
    ASSERT_NE(info, nullptr);
    m_app->Update(16.0f);
    ASSERT_TRUE(info->IsCharacterChoiceEnabled());

    // Uses exactly as many lives as the player has, whatever the starting number is.
    player.GetLivesInventory().UseLives(player.GetLivesInventory().GetLives());
    ASSERT_FALSE(player.HasLivesToPlay());
    info->OnFreeBoostPressed();
    ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
    EXPECT_NE(dynamic_cast<PurchaseLivesScreen*>(Hud::GetInstance().GetTopScreen()), nullptr)
        << Hud::GetInstance().GetShownNames().back().CStr();
    EXPECT_FALSE(info->IsFlowFinished()) << "no video without lives";
    // The shop is closed without buying, and the information must still be there beneath it, with
    // the offer open to another press.
    ASSERT_NE(Hud::GetInstance().PopScreen(true), nullptr);
    ASSERT_TRUE(Frames([&] { return Hud::GetInstance().GetTopScreen() == info && Hud::GetInstance().CanShowScreen(); }));

    // With lives the video is asked for, and the bird chosen now is the one that plays.
    player.GetLivesInventory().RefillLives();
    info->OnFreeBoostPressed();
    // No frame has run since the press, so the lock is seen to begin with the request for the
    // video and not with its first result.
    EXPECT_FALSE(info->IsCharacterChoiceEnabled());
    // Pressing the own bird while locked must change nothing: the guest, selected when the
    // information opened, stays both on the screen and in the game's flag.
    info->OnOwnBirdPressed();
    EXPECT_EQ(info->GetSelectedCharacter(), LevelInfoScreen::kGuestBird);
    EXPECT_TRUE(Game::IsPlayingWithGuestBird());
    ASSERT_TRUE(Frames([&] { return info->IsFlowFinished(); }));
    EXPECT_EQ(Game::PopPendingBoost(), LevelInfoScreen::kDefaultBoost);
    // The local event would otherwise run for its whole hour, and its service is shared.
    LocalEventService::Find()->StopEvent("Local_Guest_Bird");
}

TEST_F(LevelScreensTest, TheFreeBoostReportsItsPlacementAvailableOnlyWhenAVideoCanPlay)
{
    auto* ads = OfflineAdsClient();
    ASSERT_NE(ads, nullptr);
    const std::string placement = AdHelper::GetPlacementName(AdHelper::eRainbowBubbleVoucherVideo).CStr();
    ASSERT_EQ(placement, "RewardVideo.rainbowBubbleVoucher");
    // The ads client knows a placement once it has been asked to load it. No server answers, but
    // being known is enough for the report.
    ads->LoadPlacement(placement, false);
    Adverts();
    testsupport::AnalyticsCapture analytics;
    const auto reported = [&] {
        const std::map<std::string, std::string> voucher{{"placement", placement}};
        // An event counts when its name matches and its parameters are exactly this one pair. One
        // with an extra parameter is not counted.
        return std::count_if(analytics.events.begin(), analytics.events.end(), [&](const auto& _event) {
            return _event.name == "ads_placement_available" && _event.parameters == voucher;
        });
    };
    for (const auto& [link, count] : {std::pair{"none", 0}, {"wifi", 1}}) {
        SCOPED_TRACE(link);
        // The link is set before the opening, because the report is made while the information
        // opens.
        Reachable reach(link);
        // The captured events pile up over both rounds, so each round counts the difference: 0
        // more without a link, 1 more with wifi.
        const auto before = reported();
        LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlayWithBoostOffer);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(reported() - before, count);
        // The information is closed and the title waited for, so the next round opens it anew and
        // the opening can report again.
        ASSERT_NE(Hud::GetInstance().PopScreen(true), nullptr);
        ASSERT_TRUE(Frames([] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kSignInScreenId
                                       && Hud::GetInstance().CanShowScreen(); }));
    }
}

TEST_F(LevelScreensTest, TheFreeBoostOfferShowsOnlyWhereIncentivisedAdvertsAreAllowedAtTheLevelReached)
{
    // Three ways the settings can decide: switched off, switched on from level 500, which this
    // player has not reached, and switched on from the start.
    const struct {
        const char* settings;
        bool offered;
    } cases[] = {
        {R"({"adSettings": {"incentivisedAdsOn": false, "incentivisedAdLevel": 0}})", false},
        {R"({"adSettings": {"incentivisedAdsOn": true, "incentivisedAdLevel": 500}})", false},
        {R"({"adSettings": {"incentivisedAdsOn": true, "incentivisedAdLevel": 0}})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        SetRemote(c.settings);
        LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlayWithBoostOffer);
        ASSERT_NE(info, nullptr);
        // One of the two dialogs must show and the other must not, so a refused offer falls back
        // to plain play and does not leave the screen without a button.
        EXPECT_EQ(info->GetLayout()->FindWidget("play_with_booster")->IsVisible(), c.offered);
        EXPECT_EQ(info->GetLayout()->FindWidget("play_dialog")->IsVisible(), !c.offered);
        EXPECT_TRUE(Game::IsBoostOfferShown()) << "the statistics keep the mode asked for";
        ASSERT_NE(Hud::GetInstance().PopScreen(true), nullptr);
        ASSERT_TRUE(Frames([] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kSignInScreenId
                                       && Hud::GetInstance().CanShowScreen(); }));
    }
}

TEST_F(LevelScreensTest, ARewardDuringABoostAdvertEventGivesTheEventsBoostAndReportsTheView)
{
    Reachable link("wifi");
    Adverts().GetRewardedProvider().SetScript("1,2");
    ProgressLogic::GetInstance().GetPlayer()->MarkTutorialComplete(LevelInfoScreen::kFreeBoostTutorial);
    StartFireballAdvertEvent();
    // The player's count of watched adverts is taken first, and just the increase by one is
    // checked.
    const int32_t watched = ProgressLogic::GetInstance().GetPlayer()->GetNumAdsWatched();
    LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlayWithBoostOffer);
    ASSERT_NE(info, nullptr);
    m_app->Update(16.0f);
    info->OnFreeBoostPressed();
    ASSERT_TRUE(Frames([&] { return info->IsFlowFinished(); }));
    EXPECT_EQ(Game::PopPendingBoost(), uint32_t(LevelInfoScreen::kFireballPowerUp));
    EXPECT_FALSE(Game::HasPendingBoosts());
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetNumAdsWatched(), watched + 1);
    // The analytics are read back from the log file in the caches folder, one event a line, so the
    // case sees what was really written and in which order.
    std::istringstream lines(Engine::Testing::TempFolders::Get(m_folders.Caches() / ClientSideAnalytics::kEventLogFile));
    std::vector<std::string> events;
    for (std::string line; std::getline(lines, line);) {
        // A granted reward is shortened when it carries placement 6. One with another placement is
        // kept whole, so the failed comparison prints it. Lines of other kinds are left out.
        if (line.find("\"reward_granted\"") != std::string::npos)
            events.push_back(line.find("[\"ad_placement\",\"6\"]") != std::string::npos ? "granted 6" : line);
        else if (line.find("\"name\":\"boost_ad_viewed\"") != std::string::npos)
            events.push_back("boost_ad_viewed");
    }
    // The exact list also checks the order, the grant before the view, and that neither was logged
    // twice.
    EXPECT_EQ(events, (std::vector<std::string>{"granted 6", "boost_ad_viewed"}));
    EXPECT_TRUE(Frames([] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kGameScreenId; }));
}

TEST_F(LevelScreensTest, AVideoClosedBeforeItsRewardStartsTheLevelAndReportsTheFailure)
{
    Reachable link("wifi");
    // A script of 0 alone: the video closes with no reward earned.
    Adverts().GetRewardedProvider().SetScript("0");
    ProgressLogic::GetInstance().GetPlayer()->MarkTutorialComplete(LevelInfoScreen::kFreeBoostTutorial);
    LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlayWithBoostOffer);
    ASSERT_NE(info, nullptr);
    m_app->Update(16.0f);
    info->OnFreeBoostPressed();
    // The flow has to finish without a reward too, or the player would be left at the information
    // with the level not started.
    ASSERT_TRUE(Frames([&] { return info->IsFlowFinished(); }));
    EXPECT_FALSE(Game::HasPendingBoosts());
    std::istringstream lines(Engine::Testing::TempFolders::Get(m_folders.Caches() / ClientSideAnalytics::kEventLogFile));
    std::vector<std::string> actions;
    // Lines named "ads" are reduced to "reward_failed" or "other". The list must be the two in
    // that order, so a missing, repeated or reversed report shows up.
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"name\":\"ads\"") != std::string::npos)
            actions.push_back(line.find("\"reward_failed\"") != std::string::npos ? "reward_failed" : "other");
    EXPECT_EQ(actions, (std::vector<std::string>{"other", "reward_failed"})) << "watched, then failed";
    EXPECT_TRUE(Frames([] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kGameScreenId; }));
}

TEST_F(LevelScreensTest, WithTheLinkGoneTheBoostButtonTurnsInactiveWithinAFrame)
{
    Reachable link("wifi");
    Adverts();
    LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlayWithBoostOffer);
    ASSERT_NE(info, nullptr);
    m_app->Update(16.0f);
    // The button is checked to be active first, so its inactive state later must come from the
    // link that was cut.
    ASSERT_TRUE(info->GetBoostButton()->IsTouchEnabled());
    EXPECT_TRUE(In(*info, "play_with_booster", "button_graphic_available")->IsVisible());
    link.Set("none");
    m_app->Update(16.0f);
    EXPECT_FALSE(info->GetBoostButton()->IsTouchEnabled());
    // The two pictures change places: both are checked, since hiding the one without showing the
    // other would leave the button blank.
    EXPECT_FALSE(In(*info, "play_with_booster", "button_graphic_available")->IsVisible());
    EXPECT_TRUE(In(*info, "play_with_booster", "button_graphic_unavailable")->IsVisible());
}

TEST_F(LevelScreensTest, TheNewBoostPopupShowsTheRemoteAmountAndZeroWithoutOne)
{
    for (const auto& [settings, text] : {std::pair{"{}", "x0"}, {R"({"game": {"powerup_tutorials": {"third_boost": 3}}})", "x3"}}) {
        // The round without an amount has to be first. Settings are merged, so an empty document
        // after the second round would still leave the 3 in place.
        SetRemote(settings);
        ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
        auto* popup = Hud::GetInstance().ShowPopup<NewBoostScreen>();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(Frames([&] { return popup->IsLayoutBound(); }));
        auto* amount = dynamic_cast<TextLabel*>(In(*popup, "out_of_lives", "text_amount"));
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(std::string(amount->GetText().CStr()), text);
        // The popup is closed once its opening is over, and the closing is waited for as well, so
        // that the next round builds its text from the new settings.
        ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
        popup->HandleBack();
        ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
    }
}

TEST_F(LevelScreensTest, RewardedAdvertResultsArriveOneAFrameAndCodesOutOfRangeAreDropped)
{
    std::vector<int32_t> seen;
    // A small listener that writes down each code in the order it arrives. It holds a pointer to
    // the list, which lives in the test's body.
    struct Listener {
        std::vector<int32_t>* seen;
        void OnResult(int32_t _code) { seen->push_back(_code); }
    } listener{&seen};
    auto* channel = Engine::Adverts::AdManager::GetAdResultChannel();
    ASSERT_NE(channel, nullptr);
    channel->AddListener(&listener, &Listener::OnResult);
    // The 7 in the middle is outside 0 to 3. It must be dropped with a message, and the 2 after it
    // must still arrive.
    Adverts().GetRewardedProvider().SetScript("1,7,2");
    ASSERT_TRUE(Adverts().ShowRewardedAd());
    testing::internal::CaptureStderr();
    // Three codes at one a frame need three frames, and the fourth is spare.
    for (int frame = 0; frame < 4; ++frame)
        m_app->Update(16.0f);
    const std::string log = testing::internal::GetCapturedStderr();
    // The channel outlives this case and the listener does not, so it is taken off before the
    // results are looked at.
    channel->RemoveListener(&listener, &Listener::OnResult);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2}));
    EXPECT_NE(log.find("result code 7 is not 0 to 3"), std::string::npos) << log;
    // The manager is asked for directly from here on, since Adverts() would switch the adverts on
    // again and undo this line.
    Engine::Adverts::AdManager::GetInstance()->SetAdvertsOff(true);
    EXPECT_FALSE(Engine::Adverts::AdManager::GetInstance()->IsAdAvailable());
    EXPECT_FALSE(Engine::Adverts::AdManager::GetInstance()->ShowRewardedAd());
}

// The level as the continue screen sees it.
struct ContinueLevel : IContinueGameCB {
    int32_t objective = 0;
    bool video = false;
    int32_t GetObjectiveType() override { return objective; }
    // Progress and target are fixed, so the count reads "3/10" for each objective that shows one.
    // The objective and the video are set by the case for each round.
    int32_t GetObjectiveProgress() override { return 3; }
    int32_t GetObjectiveTarget() override { return 10; }
    bool IsRewardedVideoAvailable() override { return video; }
};

TEST_F(LevelScreensTest, TheContinueOfferShowsTheObjectiveAndTheOfferChosenForIt)
{
    ContinueLevel level;
    // The screen finds its level through this static pointer. The level here is a local, so the
    // old value is kept and put back at the end.
    IContinueGameCB* before = ContinueGameScreenBase::s_game;
    ContinueGameScreenBase::s_game = &level;
    auto* ads = OfflineAdsClient();
    ASSERT_NE(ads, nullptr);
    // The ads client knows the placement once it is asked to load it.
    ads->LoadPlacement(AdHelper::GetPlacementName(AdHelper::ePlayOnOfferVideo).CStr(), false);
    testsupport::AnalyticsCapture analytics;
    const auto placementsReported = [&analytics] {
        const std::map<std::string, std::string> playOn{
            {"placement", AdHelper::GetPlacementName(AdHelper::ePlayOnOfferVideo).CStr()}};
        return std::count_if(analytics.events.begin(), analytics.events.end(), [&](const auto& _event) {
            return _event.name == "ads_placement_available" && _event.parameters == playOn;
        });
    };
    // Each row gives an objective and whether a video can be had, then what must show: the title,
    // whether there is a count, the number of skeletons, whether the offer costs gold, and the
    // amount. A video row has no amount, as that text is read for gold offers alone.
    const struct {
        int32_t objective;
        bool video;
        const char* title;
        bool count;
        uint32_t animations;
        bool gold;
        const char* amount;
    } cases[] = {
        {0, false, "Pop the Top", true, 2, true, "+5"},
        {1, false, "Beat the Clock", false, 2, true, "+20"},
        {5, true, "Drop the Pig", true, 1, false, nullptr},
        {7, false, " ", true, 0, true, "+5"},
    };
    for (const auto& each : cases) {
        level.objective = each.objective;
        level.video = each.video;
        ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
        // Taken just before the offer opens, so the difference after it belongs to this round: 1
        // for the video row, 0 for the gold ones.
        const auto reported = placementsReported();
        auto* offer = Hud::GetInstance().ShowScreenByName<ContinueGameScreenBase>(0, 0, false, false, false);
        ASSERT_NE(offer, nullptr);
        ASSERT_TRUE(Frames([&] { return offer->IsLayoutBound(); }));
        EXPECT_EQ(placementsReported() - reported, each.video ? 1 : 0) << "the video offer's placement is reported";
        // A missing label gives "(none)" instead of a null, so the comparison fails with a
        // readable text and the other checks go on.
        const auto text = [&](const char* _dialog, const char* _name) {
            auto* label = dynamic_cast<TextLabel*>(In(*offer, _dialog, _name));
            return label != nullptr ? std::string(label->GetText().CStr()) : std::string("(none)");
        };
        EXPECT_EQ(text("options", "text_top"), each.title) << each.objective;
        EXPECT_EQ(In(*offer, "options", "text_objective_count")->IsVisible(), each.count) << each.objective;
        if (each.count)
            EXPECT_EQ(text("options", "text_objective_count"), "3/10");
        // An objective with skeletons acts out over its hidden icon; one outside 0-5 has neither.
        Widget* icon = In(*offer, "options", "image_top");
        EXPECT_FALSE(icon->IsVisible()) << each.objective;
        uint32_t playing = 0;
        // The skeletons are added beside the hidden icon, under the same parent, so the parent's
        // children are counted. For the objective 7 the number must be 0.
        for (Engine::Node* child = icon->GetParent()->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
            auto* group = dynamic_cast<Engine::SpineGroup*>(child);
            if (group == nullptr)
                continue;
            ++playing;
            EXPECT_TRUE(group->IsVisible());
        }
        EXPECT_EQ(playing, each.animations) << each.objective;
        // Later siblings are drawn over earlier ones, so the title must have none after it or the
        // skeletons could cover it.
        EXPECT_EQ(In(*offer, "options", "text_top")->GetNextSibling(), nullptr) << "the title is drawn last";
        EXPECT_EQ(offer->GetOffer()->m_costsGold, each.gold) << each.objective;
        EXPECT_EQ(In(*offer, "options", "button_buy_boost")->IsVisible(), each.gold);
        EXPECT_EQ(offer->GetLayout()->FindWidget("watch_ad")->IsVisible(), !each.gold);
        EXPECT_EQ(offer->GetLayout()->FindWidget("two_items")->IsVisible(), each.gold);
        if (each.gold) {
            EXPECT_EQ(text("options", "text_cost"), "12 Gold");
            EXPECT_EQ(text("two_items", "text_amount"), each.amount);
        } else {
            EXPECT_EQ(text("watch_ad", "text_limit"), "1 per day.");
        }
        ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
        // The offer is closed in each round, and only after its transition, so that the next one
        // is laid out for the next objective.
        Hud::GetInstance().PopScreen();
    }
    ContinueGameScreenBase::s_game = before;
}

// Needs no running game, so it is a plain test without the fixture.
TEST(LevelCharacter, EachObjectivePlaysItsOwnBird)
{
    // Pairs of an objective and its bird. The objectives 6, 99 and -1 all give bird 1, so a number
    // without a bird of its own, negative ones included, falls back to it.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 10}, {2, 6}, {3, 6}, {4, 12}, {5, 8}, {6, 1}, {99, 1}, {-1, 1}};
    for (const auto& [objective, bird] : cases)
        EXPECT_EQ(CharacterHelper::GetCharacterForObjective(objective), bird) << objective;
}


// The bird body colour _rgb drawn at layout point (_x, _y), lit by the art's round highlight
// (up to 40% white) and give or take a little blending.
testing::AssertionResult ShowsBodyColour(FGApplication& _app, float _x, float _y, std::array<int, 3> _rgb)
{
    const auto [px, py] = Fizzgrove::Testing::ViewPixel(_x, _y);
    // The frame is a flat row-by-row array, so a pixel is found at its row times the view's width
    // plus its column.
    const Engine::Colour c = Fizzgrove::Testing::Frame(_app)[size_t(py * Engine::Testing::kViewWidth + px)];
    const int shown[3] = {c.r, c.g, c.b};
    // The highlight's share, read on the channel it lifts most.
    size_t most = 0;
    // The lowest channel has the furthest to go to 255, so white light changes it most and the
    // share can be read from it most exactly.
    for (size_t i = 1; i < 3; ++i)
        if (_rgb[i] < _rgb[most])
            most = i;
    // Solves shown = body + light * (255 - body) for the light. For the body (42, 176, 160) red is
    // lowest: a shown red of 85 gives 43 / 213, about 0.2, so green should be near 192 and blue
    // near 179. The lowest channel must be below 255, or this divides by zero.
    const float light = float(shown[most] - _rgb[most]) / float(255 - _rgb[most]);
    bool near = light > -0.1f && light < 0.4f;
    // Each channel may be up to 16 off the value worked out with that light. The channel the light
    // was read from fits by construction, so the other two decide.
    for (size_t i = 0; i < 3; ++i)
        near = near && std::abs(shown[i] - (_rgb[i] + light * float(255 - _rgb[i]))) < 16.0f;
    if (near)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << _x << ", " << _y << ") shows " << int(c.r) << ", " << int(c.g) << ", "
                                       << int(c.b);
}

TEST_F(LevelInfoDrawnTest, TheGuestBirdIsPreselectedOnceAndThePlayersPickStaysUntilNoChoiceApplies)
{
    // Where the two buttons stand, and the body colours of guest bird 2 (green) and own bird 1 (teal),
    // read in the upper half of their pictures, away from the labels below the centre.
    constexpr float kOwnX = 228.0f, kGuestX = 412.0f, kChoiceY = 480.0f, kOwnOneRaise = 20.0f, kUpperHalf = 25.0f;
    // The bodies' colours before any highlight. They are far enough apart that one bird cannot
    // pass for the other within the tolerance of 16.
    constexpr std::array<int, 3> kGuestTwo = {106, 184, 74}, kOwnOne = {42, 176, 160};
    RunGuestBird(2);
    LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlainPlay);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetSelectedCharacter(), LevelInfoScreen::kGuestBird) << "preselected on first sight";
    EXPECT_TRUE(Game::IsPlayingWithGuestBird());
    EXPECT_TRUE(info->GetLayout()->FindWidget("dialog_guest_bird")->IsVisible());
    EXPECT_FALSE(info->GetLayout()->FindWidget("dialog_image_objective")->IsVisible());
    Button* own = info->GetOwnBirdButton();
    Button* guest = info->GetGuestBirdButton();
    ASSERT_TRUE(own != nullptr && guest != nullptr);
    // The two buttons overlap as siblings, and the last one is drawn in front, so having no
    // sibling after it means being on top.
    EXPECT_EQ(guest->GetNextSibling(), nullptr) << "the chosen bird's button in front";
    // The order is: guest selected, guest dimmed, own bird selected, own bird dimmed. One look of
    // each bird is visible at a time, so the pairs 0 and 3 or 2 and 1 show together.
    const auto sprites = info->GetCharacterSprites();
    for (Engine::TextureDrawer* sprite : sprites)
        ASSERT_NE(sprite, nullptr);
    // Drawn: the guest's selected look on its button, the own bird's dimmed look on the other.
    EXPECT_TRUE(ShowsBodyColour(*m_app, kGuestX, kChoiceY - kUpperHalf, kGuestTwo));
    // Read at 480 - 25 = 455, the upper half of the guest's picture. The colour tells which bird
    // is there, and this check tells that the sprite itself drew it.
    EXPECT_TRUE(Fizzgrove::Testing::DrawnAt(*m_app, sprites[0], kGuestX, kChoiceY - kUpperHalf));
    EXPECT_TRUE(Fizzgrove::Testing::DrawnAt(*m_app, sprites[3], kOwnX, kChoiceY));
    EXPECT_FALSE(sprites[1]->IsVisible());
    EXPECT_FALSE(sprites[2]->IsVisible());
    // The card not chosen is dimmed, and a line under the cards says who plays and how to change it.
    const auto hint = [&] {
        // A missing or hidden label gives an empty text, in which no phrase is found, so both
        // cases fail in the same way as a wrong text.
        auto* label = dynamic_cast<TextLabel*>(info->GetLayout()->FindDescendant("text_choose_bird"));
        return label != nullptr && label->IsVisible() ? std::string(label->GetShownText().CStr()) : std::string();
    };
    EXPECT_LT(own->GetAlpha(), guest->GetAlpha());
    EXPECT_NE(hint().find("The guest bird plays"), std::string::npos) << hint();

    // The own bird picked by its button: its selected look, raised, and its button in front.
    own->m_clickSignal.Emit(own->GetName());
    EXPECT_EQ(info->GetSelectedCharacter(), LevelInfoScreen::kOwnBird);
    EXPECT_FALSE(Game::IsPlayingWithGuestBird());
    EXPECT_EQ(own->GetNextSibling(), nullptr);
    EXPECT_TRUE(ShowsBodyColour(*m_app, kOwnX, kChoiceY - kOwnOneRaise - kUpperHalf, kOwnOne));
    // The selected own bird is raised by 20, so its upper half is read at 480 - 20 - 25 = 435. The
    // dimmed guest below is read at 480, with no raise.
    EXPECT_TRUE(Fizzgrove::Testing::DrawnAt(*m_app, sprites[2], kOwnX, kChoiceY - kOwnOneRaise - kUpperHalf));
    EXPECT_TRUE(Fizzgrove::Testing::DrawnAt(*m_app, sprites[1], kGuestX, kChoiceY));
    EXPECT_FALSE(sprites[0]->IsVisible());
    EXPECT_LT(guest->GetAlpha(), own->GetAlpha());
    EXPECT_NE(hint().find("Your bird plays"), std::string::npos) << hint();

    // Closes the information and opens it again through the usual path. The same screen object
    // must come back, which each use asserts, so what is kept from the last showing can be
    // checked.
    const auto reopen = [&] {
        EXPECT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
        Hud::GetInstance().PopScreen(true);
        return ShowLevelInfo(LevelInfoScreen::kPlainPlay);
    };
    // Reopened, the pick stays.
    ASSERT_EQ(reopen(), info);
    EXPECT_EQ(info->GetSelectedCharacter(), LevelInfoScreen::kOwnBird);
    EXPECT_FALSE(Game::IsPlayingWithGuestBird());
    // The sprites are asked for again after a reopening instead of using the earlier list, since
    // the showing may have made new ones.
    ASSERT_NE(info->GetCharacterSprites()[2], nullptr);
    EXPECT_TRUE(info->GetCharacterSprites()[2]->IsVisible());

    // On the wanted pig's level no choice is offered.
    EventService* events = EventService::Find();
    ASSERT_TRUE(events != nullptr && events->GetSaveData() != nullptr);
    Fizzgrove::Testing::AddRunningWantedPig(*events, 1);
    // The guest is picked just before the reopening, so the own bird found after it is due to the
    // wanted pig's level and not to the earlier pick.
    info->OnGuestBirdPressed();
    ASSERT_EQ(reopen(), info);
    EXPECT_FALSE(info->GetLayout()->FindWidget("dialog_guest_bird")->IsVisible()) << "not even for a guest picked before";
    EXPECT_EQ(info->GetOwnBirdButton(), nullptr);
    EXPECT_EQ(info->GetSelectedCharacter(), LevelInfoScreen::kOwnBird);
    EXPECT_FALSE(Game::IsPlayingWithGuestBird());
    // With the wanted pig still running, the choice would stay hidden and the next steps would
    // have nothing to look at.
    events->RemoveAllEvents();

    // A guest bird without pictures (3) gets no sprites, and its button still chooses it.
    RunGuestBird(3);
    testing::internal::CaptureStderr();
    // Opened twice on purpose: the message about missing pictures could be logged each time, and
    // the check below wants it just once.
    ASSERT_EQ(reopen(), info);
    ASSERT_EQ(reopen(), info);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(info->GetCharacterSprites()[0], nullptr);
    EXPECT_EQ(info->GetCharacterSprites()[1], nullptr);
    // The own bird keeps its pictures; the lack of the guest's must not take them away too.
    EXPECT_NE(info->GetCharacterSprites()[3], nullptr);
    const std::string missing = "guest bird 3 has no character pictures";
    EXPECT_NE(log.find(missing), std::string::npos) << log;
    // The first and the last match are at the same place, so there is one. That there is any at
    // all is checked by the line before.
    EXPECT_EQ(log.find(missing), log.rfind(missing)) << "logged once";
    info->GetGuestBirdButton()->m_clickSignal.Emit("button_character_guest");
    EXPECT_TRUE(Game::IsPlayingWithGuestBird());
    // A frame is drawn with the guest's sprites absent. Its pixels are not looked at: the point is
    // that drawing gets through.
    Fizzgrove::Testing::Frame(*m_app);

    // Without a guest-bird event the own bird plays, the choice is hidden and its buttons are gone.
    LocalEventService::Find()->StopEvent("Local_Guest_Bird");
    ASSERT_EQ(reopen(), info);
    EXPECT_EQ(info->GetSelectedCharacter(), LevelInfoScreen::kOwnBird);
    EXPECT_FALSE(Game::IsPlayingWithGuestBird());
    EXPECT_FALSE(info->GetLayout()->FindWidget("dialog_guest_bird")->IsVisible());
    EXPECT_TRUE(info->GetLayout()->FindWidget("dialog_image_objective")->IsVisible());
    // The handler is called directly, as the button no longer exists. It must ignore the press
    // while no choice is shown.
    info->OnGuestBirdPressed();
    EXPECT_FALSE(Game::IsPlayingWithGuestBird()) << "no choice without the choice shown";
    // An event that starts later in the run finds the own bird selected: only no pick turns into the guest.
    RunGuestBird(2);
    ASSERT_EQ(reopen(), info);
    EXPECT_TRUE(info->GetLayout()->FindWidget("dialog_guest_bird")->IsVisible());
    EXPECT_EQ(info->GetSelectedCharacter(), LevelInfoScreen::kOwnBird);
    EXPECT_FALSE(Game::IsPlayingWithGuestBird());
    LocalEventService::Find()->StopEvent("Local_Guest_Bird");
}

} // namespace

// Each shipped level of the main map, opened one after another from the title screen as the map
// opens them, loads what it needs by itself: it reaches play with no art missing, and draws.
TEST_F(LevelsDrawnTest, EveryMapLevelLoadsItsOwnArtAndReachesPlay)
{
    ASSERT_TRUE(Frames([] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kSignInScreenId
                                   && Hud::GetInstance().CanShowScreen(); }));
    // The screen keeps the level it plays until the next replaces it.
    std::vector<std::unique_ptr<MapDescriptionLevel>> levels;
    const auto shipped = [](uint32_t _number) {
        // A level counts as shipped when its file is in the bundle. The numbers are tried upwards
        // from 1 and the loop stops at the first one without a file.
        return std::filesystem::is_regular_file(std::string(KELVANE_BUNDLE)
                                                + GameHelper::GetLevelFilePath(kMainMapId, _number).CStr());
    };
    for (uint32_t number = 1; shipped(number); ++number) {
        SCOPED_TRACE("level " + std::to_string(number));
        // Each level is allocated by itself, so its address stays the same when the vector grows.
        // The screen still holds the last level while the next is being started.
        levels.push_back(std::make_unique<MapDescriptionLevel>(kMainMapId, number, nullptr));
        MapDescriptionLevel* level = levels.back().get();
        ASSERT_TRUE(Frames([] { return Hud::GetInstance().CanShowScreen(); }));
        testing::internal::CaptureStderr();
        auto* screen = dynamic_cast<GameScreen*>(Hud::GetInstance().StartLevel(level));
        // The same screen plays all the levels, so its game may still be the previous one in the
        // first frames. Comparing the level's address makes the wait go on until the new level
        // itself is in play. A null screen ends it at once.
        const bool playing = screen != nullptr && Frames([&] {
            const Game* game = screen->GetGame();
            return game != nullptr && game->GetLevel() == level && game->GetCurrentStateId() == Game::kStatePlaying;
        });
        // The log is taken before the assertion, which then prints it. It also ends the capture,
        // which the next round needs to begin its own.
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(playing) << log;
        EXPECT_EQ(log.find("not loaded"), std::string::npos) << log;
        // More than half of the view's pixels must come from the level's screen, so a level that
        // reaches play but leaves the view mostly empty still fails.
        EXPECT_GT(Fizzgrove::Testing::PixelsDrawnBy(*m_app, screen),
                  Engine::Testing::kViewWidth * Engine::Testing::kViewHeight / 2);
    }
    // Guards against an empty run: with a wrong bundle path the loop would find no level and check
    // nothing, and the case would pass.
    EXPECT_GE(levels.size(), 10u);
}
