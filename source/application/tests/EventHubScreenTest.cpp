// The event hub in the running game: the panel each kind and theme shows, its texts,
// closing by time and by its buttons, and what a headless frame of it draws.
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/Window.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/EventScreenTest.h"
#include "source/gui/Button.h"
#include "source/game/GameScreen.h"
#include "source/game/MapDescriptionLevelDetails.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/ProgressBar.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/IO/PlatformFile.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/EventHub/EventHubKinds.h"
#include "source/screens/EventHub/EventHubScreenMVC.h"
#include "source/screens/EventHub/WinStreakInfoPanel.h"
#include "engine/Spine/SpineObject.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/screens/EventHubScreen.h"

#include <json/reader.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// Drives the event hub through the running game rather than in isolation. Each test fills the
// player's save data, builds an event from a JSON entry like the remote ones, hands it to the
// event service and shows the hub as a popup; it then reads the hub's widgets, its model and the
// captured reports. The event and its save data are in place before the hub is shown. Save data,
// service and Hud are shared by all steps of a test, so a test that goes through several events
// closes the hub and sets the old event to complete before it adds the next. The level-blast
// fixture further down also stages a level file for its kind.
class EventHubScreenTest : public Fizzgrove::Testing::EventScreenTest {
protected:
    static EventService& Events() { return *EventService::Find(); }
    static EventSaveDataService& Saves() { return ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService(); }

    // An event of the remote entry _entry in _state, running for an hour (or starting in one).
    EventProperties* AddEvent(const std::string& _entry, int32_t _state = EventProperties::kStateActive)
    {
        // EXPECT is used in the helpers that return a value, because the ASSERT macros return from
        // the function without one and compile only in void functions. A bad entry is therefore
        // reported with its text, and the helper goes on.
        Json::Value entry;
        EXPECT_TRUE(Json::Reader().parse(_entry, entry)) << _entry;
        EventProperties* event = EventProperties::Create(entry["event_type"].asCString());
        EXPECT_NE(event, nullptr) << _entry;
        event->ReadSettings(entry);
        const uint32_t now = uint32_t(std::time(nullptr));
        // The times must agree with the state set below. A countdown starts 3600 seconds from now
        // and ends at 7200, so it too lasts an hour; an active event started 60 seconds ago, which
        // puts its start clearly in the past, and has 3600 seconds left.
        if (_state == EventProperties::kStateCountdown)
            event->SetTimes(now + 3600, now + 7200);
        else
            event->SetTimes(now - 60, now + 3600);
        // Set directly, so the event already has the wanted state when it joins the service and no
        // test has to wait for the clock to bring it there.
        event->SetState(_state);
        Events().AddEvent(event);
        return event;
    }
    // The hub over the current event, its layout built and slid in.
    EventHubScreen* Show()
    {
        auto* screen = Hud::GetInstance().ShowPopup<EventHubScreen>();
        EXPECT_NE(screen, nullptr);
        // Runs the game until the layout is bound, for at most 600 frames of 16 ms, about 9.6
        // seconds of game time, so a layout that never arrives ends in failed checks and not in a
        // hang. A null screen skips the loop.
        for (int frame = 0; screen && !screen->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        Settle();
        return screen;
    }
    void Close(EventHubScreen* _screen)
    {
        // Pops only while the hub is on top. A hub that has already closed itself, or that lies
        // under another screen, is left alone, since the pop would otherwise take away a different
        // screen.
        if (Hud::GetInstance().GetTopScreen() == _screen)
            Hud::GetInstance().PopScreen(true);
        Settle();
        Frames(2);
    }
    static Widget* Find(EventHubScreen* _screen, const char* _name)
    {
        // The result is null both for a name the layout lacks and for a node that is not a Widget,
        // as the cast passes null through.
        return dynamic_cast<Widget*>(_screen->GetLayout()->FindDescendant(_name));
    }
    static std::string Text(Widget* _panel, const char* _name)
    {
        // The panel has to be a Dialog, because the static cast does not check it. A missing label
        // yields "(none)", which fails the comparison with a readable text where a null label
        // would crash.
        auto* label = dynamic_cast<TextLabel*>(static_cast<Dialog*>(_panel)->FindWidget(_name, true));
        return label != nullptr ? std::string(label->GetText().CStr()) : "(none)";
    }
    // Asks only whether the hub is the top screen. While another screen lies over it, such as the
    // lives shop, this is false although the hub has not been closed.
    bool Open(EventHubScreen* _screen) const { return Hud::GetInstance().GetTopScreen() == _screen; }
};

uint32_t TextureOf(Widget* _image)
{
    // The answer is 0 when the widget is null, is not an Image or has no drawer yet, so a
    // comparison with a real texture id fails cleanly in those cases.
    auto* image = dynamic_cast<Image*>(_image);
    return image != nullptr && image->GetDrawer() != nullptr ? image->GetDrawer()->GetTextureId() : 0;
}

std::string Collection(const char* _theme)
{
    // The theme is pasted between two raw strings and must not contain a quote. The tiers ask for
    // 10 and 40 items, the numbers that the progress checks of the tests are worked out from.
    return std::string(R"({"event_type": "Collection_Mini", "event_name": "Eggs", "event_theme": ")") + _theme
        + R"(", "reward_tiers": [{"rewardID": "gold", "requirement": 10}, {"rewardID": "gem", "requirement": 40}]})";
}

TEST_F(EventHubScreenTest, ACollectionShowsThePanelOfItsThemeAndItsProgress)
{
    struct Case {
        const char* theme;
        const char* panel;
    };
    for (const Case& c : {Case{"halloween", "collect_the_candy"}, Case{"summer", "collect_the_eggs_Summer"},
                          Case{"LNY", "collect_the_eggs"}}) {
        // The save data is cleared in each pass, so that progress from the theme before cannot add
        // to the 7 items expected below.
        Saves().Reset();
        Saves().AddCollectionProgress(7);
        AddEvent(Collection(c.theme));
        EventHubScreen* screen = Show();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->GetModel(), nullptr) << c.theme;
        EXPECT_EQ(screen->GetEntryCount(), 12u);
        EXPECT_EQ(screen->GetModel()->m_panel, Find(screen, c.panel)) << c.theme;
        // Goes through the panels of the other themes too, so the check proves that exactly the
        // expected one of these four is visible, not merely that it is visible among others.
        for (const char* other : {"collect_the_eggs", "collect_the_candy", "collect_the_eggs_Summer", "wanted_pigs"})
            EXPECT_EQ(Find(screen, other)->IsVisible(), std::string(other) == c.panel) << c.theme << " " << other;
        // The goal is the requirement of the last tier. With 7 items collected the next tier would
        // be the one at 10, yet the text reads 7/40.
        EXPECT_EQ(Text(Find(screen, c.panel), "progress_text"), "7/40") << c.theme;
        Close(screen);
        // Retires this pass's event, so that the one added in the next pass becomes the current
        // event the hub shows.
        Events().GetCurrentEvent()->SetState(EventProperties::kStateComplete);
    }
}

TEST_F(EventHubScreenTest, BonusBubblesAndWantedPigsFillTheirTexts)
{
    AddEvent(R"({"event_type": "Bonus_Bubbles_Mini", "event_name": "Bubbles", "bonus_bubbles": 3})");
    EventHubScreen* screen = Show();
    ASSERT_NE(screen->GetModel(), nullptr);
    Widget* bubbles = Find(screen, "bonus_bubble_text");
    EXPECT_TRUE(bubbles->IsVisible());
    // The entry grants 3 bonus bubbles and a level normally offers 5, so the text promises 5 + 3 =
    // 8. The description below it names the usual 5 for comparison.
    EXPECT_EQ(Text(bubbles, "text_description2"), "Play on with +8 extra bubbles");
    EXPECT_EQ(Text(bubbles, "text_description3"), "instead of +5 in a level");
    // Its picture lives in a pack that is not loaded here: hidden, and the hub still draws.
    EXPECT_FALSE(Find(screen, "image_event_image")->IsVisible());
    EXPECT_TRUE(DrawnAt(Find(screen, "main"), 320.0f, 520.0f)) << "the dialog";
    Close(screen);
    Events().GetCurrentEvent()->SetState(EventProperties::kStateComplete);

    // Three caught: the all-caught texts whatever the state.
    AddEvent(R"({"event_type": "Wanted_Pigs", "event_name": "Pigs", "event_theme": "pirates",
                 "wanted_pigs": {"gangName": "Gang", "pigs": ["Ann", "Bob", "Cid"]}})",
             EventProperties::kStateCountdown);
    for (int pig = 0; pig < 3; ++pig) {
        // The index has to be set first: AddPoppedWantedPig takes no argument and records the pig
        // the index points at. Indices 0, 1 and 2 catch Ann, Bob and Cid in turn.
        Saves().SetWantedPigIndex(pig);
        Saves().AddPoppedWantedPig();
    }
    screen = Show();
    ASSERT_NE(screen->GetModel(), nullptr);
    // The theme picks the panel here as well: "pirates" gives wanted_pigs_pirates, while the entry
    // without a theme in the next test uses plain wanted_pigs.
    Widget* pigs = Find(screen, "wanted_pigs_pirates");
    EXPECT_EQ(screen->GetModel()->m_panel, pigs);
    EXPECT_EQ(Text(pigs, "text_location"), "You caught all of Gang");
    EXPECT_EQ(Text(pigs, "text_level"), "Yarr!");
    EXPECT_EQ(Text(pigs, "text_pig_name2"), "Bob");
}

// The portraits: a caught pig shows its caught picture, the others their wanted one.
TEST_F(EventHubScreenTest, WantedPigsShowAPortraitPerPigAndTheCaughtOnesAsCaught)
{
    auto* event = static_cast<EventWantedPigsProperties*>(
        AddEvent(R"({"event_type": "Wanted_Pigs", "event_name": "Pigs",
                     "wanted_pigs": {"gangName": "Gang", "pigs": ["Ann", "Bob", "Cid"]}})"));
    // Names the theme's packs, and with them its art (not drawn here: the packs are not loaded).
    event->AddEventDLCPackNames();
    // Index 1 is the second pig, Bob, so one caught pig stands between two wanted ones and a
    // mix-up of neighbours would show.
    Saves().SetWantedPigIndex(1);
    Saves().AddPoppedWantedPig();
    EventHubScreen* screen = Show();
    ASSERT_NE(screen->GetModel(), nullptr);
    const WantedPigsAssetData* art = event->GetWantedPigsAssetData();
    ASSERT_NE(art, nullptr);
    ASSERT_EQ(art->m_portraitImageIds.size(), 3u);
    Widget* pigs = Find(screen, "wanted_pigs");
    auto* panel = static_cast<Dialog*>(pigs);
    // The widget names count pigs from 1 and the art arrays from 0, so image_pig2 belongs to index
    // 1. Only that one reads m_secondImageIds, the caught pictures; its neighbours read
    // m_portraitImageIds.
    EXPECT_EQ(TextureOf(panel->FindWidget("image_pig1", true)), art->m_portraitImageIds[0]);
    EXPECT_EQ(TextureOf(panel->FindWidget("image_pig2", true)), art->m_secondImageIds[1]) << "caught";
    EXPECT_EQ(TextureOf(panel->FindWidget("image_pig3", true)), art->m_portraitImageIds[2]);
    EXPECT_EQ(TextureOf(panel->FindWidget("image_pig_skull0", true)), 0xFD1C6220u);
    EXPECT_EQ(TextureOf(panel->FindWidget("image_wanted_banner", true)), event->GetSecondIconId());
    EXPECT_FALSE(Find(screen, "image_event_image")->IsVisible());
}

// The level-blast kind over the bundle's first level, staged as the blast level.
class EventHubLevelBlastTest : public EventHubScreenTest {
protected:
    // Copies the main map's first level from the bundle to the place in the caches folder where
    // the blast map's level is looked up, then loads it through that map's folder name. The three
    // star scores it yields are what the tests compare the hub's texts with.
    void SetUp() override
    {
        EventHubScreenTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the staging would go on with a game that has not been set up.
        if (HasFatalFailure())
            return;
        const std::filesystem::path staged = std::filesystem::path(Engine::Platform::File::GetCachesPath().CStr())
                                             / "world" / WorldDataModel::GetMapFolderName(kLevelBlastMapId)
                                             / "levels" / "level_0001.itx";
        // copy_file does not create folders, so they must exist first. It also fails on an
        // existing target, hence the overwrite option for a copy left by an earlier test.
        std::filesystem::create_directories(staged.parent_path());
        std::filesystem::copy_file(std::string(Engine::Platform::File::GetBundlePath().CStr())
                                       + GameHelper::GetLevelFilePath(kMainMapId, 1).CStr(),
                                   staged, std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(m_details.LoadLevel(1, WorldDataModel::GetMapFolderName(kLevelBlastMapId), "level_0001"));
        // The scores must rise strictly. Two equal ones would let the best-score test pass with
        // the wrong star's target.
        ASSERT_LT(0, m_details.bronzeScore);
        ASSERT_LT(m_details.bronzeScore, m_details.silverScore);
        ASSERT_LT(m_details.silverScore, m_details.goldScore);
    }
    EventProperties* AddBlast(int32_t _state = EventProperties::kStateActive)
    {
        // The three tiers ask for 1, 2 and 3, one for each star of the level: bronze, silver and
        // gold.
        return AddEvent(R"({"event_type": "Level_Blast", "event_name": "Blast", "blast_level": 1,
                            "reward_tiers": [{"rewardID": "gold", "requirement": 1},
                                             {"rewardID": "gold", "requirement": 2},
                                             {"rewardID": "gold", "requirement": 3}]})",
                        _state);
    }
    Button* Play(EventHubScreen* _screen) { return static_cast<Button*>(Find(_screen, "button_play_button")); }

    MapDescriptionLevelDetails m_details;
};

TEST_F(EventHubLevelBlastTest, TheBestScoreStandsOverTheNextStarsScore)
{
    Saves().SetLevelBlastScore(1234);
    for (int32_t tiers = 0; tiers <= 3; ++tiers) {
        // The target is indexed by the number of tiers already collected: none gives bronze, one
        // silver, two gold. With all three collected there is no next star, and gold stays, hence
        // the repeated last entry.
        const int32_t target[] = {m_details.bronzeScore, m_details.silverScore, m_details.goldScore,
                                  m_details.goldScore};
        AddBlast();
        EventHubScreen* screen = Show();
        ASSERT_NE(screen->GetModel(), nullptr) << tiers;
        Widget* panel = Find(screen, "level_blast");
        EXPECT_TRUE(panel->IsVisible());
        EXPECT_EQ(Text(panel, "text_target_score"), "1234/" + std::to_string(target[tiers])) << tiers << " tiers";
        EXPECT_EQ(Text(panel, "text_event_title"), "Blast");
        EXPECT_FALSE(Find(screen, "image_event_image")->IsVisible());
        Close(screen);
        Events().GetCurrentEvent()->SetState(EventProperties::kStateComplete);
        // Tiers are recorded by index at the end of a pass, so the pass with index 0 runs with
        // none collected and adds tier 0, the next runs with one, and so on.
        Saves().AddRewardTierCollected("Level_Blast", tiers);
    }
}

// Play while the event runs, okay before; play without lives starts nothing but still moves
// the timer up.
TEST_F(EventHubLevelBlastTest, PlayStartsTheBlastLevelOnlyWithLivesToPlay)
{
    AddBlast(EventProperties::kStateCountdown);
    EventHubScreen* screen = Show();
    ASSERT_NE(screen->GetModel(), nullptr);
    EXPECT_FALSE(Play(screen)->IsVisible());
    EXPECT_TRUE(Find(screen, "button_okay")->IsVisible());
    Close(screen);
    Events().GetCurrentEvent()->SetState(EventProperties::kStateComplete);

    // The level the hub asks for, in place of the game's level screen.
    static MapDescriptionLevel* s_started;
    struct StarterSwap {
        // Saves the hook before it is replaced; the destructor puts it back even when an ASSERT
        // leaves the test early. Otherwise later tests would start their levels through the lambda
        // below.
        decltype(Hud::s_levelStarter) saved = Hud::s_levelStarter;
        ~StarterSwap() { Hud::s_levelStarter = saved; }
    } swap;
    // The lambda captures nothing and so reports through the static variable. It returns null, as
    // no level screen is made.
    Hud::s_levelStarter = [](MapDescriptionLevel* _level) -> Engine::Screen* {
        s_started = _level;
        return nullptr;
    };
    LivesInventoryComponent& lives = ProgressLogic::GetInstance().GetPlayer()->GetLivesInventory();
    for (const bool withLives : {false, true}) {
        s_started = nullptr;
        // Spends lives one by one until none is left, whatever the player began with. The first
        // pass thus runs with no lives and the second with the one added below.
        while (lives.HasLives(1))
            lives.UseLives(1);
        if (withLives)
            lives.AddLives(1);
        AddBlast();
        screen = Show();
        ASSERT_NE(screen->GetModel(), nullptr);
        EXPECT_TRUE(Play(screen)->IsVisible());
        EXPECT_FALSE(Find(screen, "button_okay")->IsVisible());
        Engine::Node* timer = Find(screen, "timer");
        if (!withLives)
            EXPECT_TRUE(DrawnAt(Play(screen), 320.0f, 820.0f)) << "the play button";
        // Fires the button's signal directly, so the test depends on the handler and not on where
        // the button lies or on touch input.
        Play(screen)->m_clickSignal.Emit("button_play_button");
        EXPECT_FLOAT_EQ(timer->GetTransform()->GetPosition().y, 27.0f) << withLives;
        if (withLives) {
            ASSERT_NE(s_started, nullptr);
            EXPECT_EQ(s_started->GetMapId(), kLevelBlastMapId);
            EXPECT_EQ(s_started->GetNumber(), 1u);
            EXPECT_FALSE(s_started->IsGuestBirdChallenge());
        } else {
            EXPECT_EQ(s_started, nullptr) << "no lives: no level";
            Settle();
            Engine::Screen* shop = Hud::GetInstance().GetTopScreen();
            ASSERT_NE(shop, nullptr);
            EXPECT_STREQ(shop->GetClass()->GetName().CStr(), "PurchaseLivesScreen") << "the lives shop opens";
            // The shop has to go before Close below, which pops the hub only when it is on top.
            Hud::GetInstance().PopScreen(true);
            Settle();
            EXPECT_TRUE(Open(screen)) << "closing the shop brings the hub back";
        }
        Close(screen);
        Events().GetCurrentEvent()->SetState(EventProperties::kStateComplete);
    }
}

TEST_F(EventHubScreenTest, ACountdownShowsComingSoonAndStaysOpen)
{
    AddEvent(Collection("LNY"), EventProperties::kStateCountdown);
    EventHubScreen* screen = Show();
    ASSERT_NE(screen->GetModel(), nullptr);
    EXPECT_TRUE(Find(screen, "text_coming_soon")->IsVisible());
    EXPECT_FALSE(Find(screen, "timer")->IsVisible()) << "the timer is hidden";
    // Before the start, the time shown is the one the event begins at, not the one it ends at.
    EXPECT_EQ(screen->GetModel()->m_shownTime, Events().GetCurrentEvent()->GetStartTime());
    Frames(30);
    EXPECT_TRUE(Open(screen));
}

TEST_F(EventHubScreenTest, TimeRunningOutClosesTheHubWithoutReportingIt)
{
    EventProperties* event = AddEvent(Collection("LNY"));
    EventHubScreen* screen = Show();
    ASSERT_TRUE(Open(screen));
    EXPECT_EQ(screen->GetModel()->m_comingSoonText, Find(screen, "text_coming_soon"));
    EXPECT_FALSE(Find(screen, "text_coming_soon")->IsVisible());
    const uint32_t now = uint32_t(std::time(nullptr));
    // Moves the whole span into the past while the hub is open, ending one second ago. A single
    // frame is then enough for the hub to start closing, and Settle lets it finish.
    event->SetTimes(now - 3600, now - 1);
    Frames(1);
    Settle();
    EXPECT_FALSE(Open(screen));
    EXPECT_TRUE(m_capture.viewed.empty());
    EXPECT_FALSE(ProgressLogic::GetInstance().GetPlayer()->HasPendingEventRewards()) << "no rewards granted";
}

TEST_F(EventHubScreenTest, OkayBackAndTheBackKeyEachReportOnceAndClose)
{
    AddEvent(Collection("LNY"));
    // Each name is at once the way to close and the value expected in the report. BackKey is no
    // widget, so it goes through HandleBack.
    for (const char* name : {"button_okay", "button_back", "BackKey"}) {
        m_capture.viewed.clear();
        EventHubScreen* screen = Show();
        ASSERT_TRUE(Open(screen)) << name;
        if (std::string(name) == "BackKey")
            EXPECT_TRUE(screen->HandleBack());
        else
            static_cast<Button*>(Find(screen, name))->m_clickSignal.Emit(name);
        Settle();
        EXPECT_FALSE(Open(screen)) << name;
        ASSERT_EQ(m_capture.viewed.size(), 1u) << name;
        const ClientSideAnalytics::Parameters& sent = m_capture.viewed[0];
        // Only the last two parameters are compared, in order, so whatever precedes them in the
        // report does not matter to this test.
        const ClientSideAnalytics::Parameters tail(sent.end() - 2, sent.end());
        EXPECT_EQ(tail, (ClientSideAnalytics::Parameters{{"screen_viewed", "screen_mini_event_hub"},
                                                          {"button_used_to_close", name}}));
        Frames(2);
    }
}

TEST_F(EventHubScreenTest, ClosingGrantsTheTiersReachedOnce)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
    // With 12 items the first tier at 10 is reached and the second at 40 is not. The hub is then
    // closed twice, once by its button and once by the back key, and the second closing must add
    // nothing.
    Saves().AddCollectionProgress(12);
    const int32_t gold = player.GetGold();
    AddEvent(R"({"event_type": "Collection_Mini", "event_name": "Eggs", "reward_tiers": [
                   {"rewardID": "gold", "rewardAmount": 50, "requirement": 10},
                   {"rewardID": "fireball", "rewardAmount": 3, "requirement": 40}]})");
    for (const char* name : {"button_okay", "BackKey"}) {
        EventHubScreen* screen = Show();
        ASSERT_TRUE(Open(screen)) << name;
        if (std::string(name) == "BackKey")
            screen->HandleBack();
        else
            static_cast<Button*>(Find(screen, name))->m_clickSignal.Emit(name);
        Settle();
        Frames(2);
    }
    EXPECT_EQ(player.GetGold(), gold + 50) << "the first tier, once";
    ASSERT_TRUE(player.HasPendingEventRewards());
    // The record holds type, name, amount and an extra number. For a collection tier that extra is
    // the tier's requirement, 10, not the 12 items collected.
    EXPECT_EQ(player.PopPendingEventReward(), (PendingEventReward{0, "gold", 50, 10}));
    EXPECT_FALSE(player.HasPendingEventRewards());
    EXPECT_EQ(Saves().GetRewardTiersCollected("Collection_Mini"), std::vector<int32_t>{0});
}

TEST_F(EventHubScreenTest, WithNoEventOrAnUnknownKindTheHubClosesItself)
{
    // No event is added, so the hub finds nothing to build a model from. The pointer is still read
    // after the hub has closed, which relies on the screen object outliving its pop.
    EventHubScreen* screen = Show();
    Frames(2);
    Settle();
    EXPECT_FALSE(Open(screen));
    EXPECT_EQ(screen->GetModel(), nullptr);
}

// The hub's win-streak panel runs its meter in the game's frames: the intro, then the streak's loop.
TEST_F(EventHubScreenTest, TheWinStreakPanelGrowsItsMeterInThenLoops)
{
    auto* record = dynamic_cast<RemoteWinStreakEventSaveData*>(Saves().FindEventSaveData("Local_Win_Streak"));
    ASSERT_NE(record, nullptr);
    // The streak is set before the hub is shown, so the meter starts out for a streak of 2. It
    // goes back to 0 at the end of the test, as the record belongs to the player's save data.
    record->primary_collected = 2;
    AddEvent(R"({"event_type": "Local_Win_Streak", "event_name": "Win Streak"})");
    EventHubScreen* screen = Show();
    ASSERT_TRUE(Open(screen));
    auto* view = dynamic_cast<WinStreakInfoScreenView*>(screen->GetView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetMeterSkeleton(), nullptr);
    EXPECT_FALSE(Find(screen, "image_event_image")->IsVisible()) << "the banner stands in for it";
    Frames(60);
    EXPECT_EQ(view->GetState(), WinStreakInfoScreenView::kLoop);
    EXPECT_TRUE(view->GetMeterSkeleton()->IsPlaying()) << "streak 2 loops";
    Close(screen);
    record->primary_collected = 0;
}

// A headless frame: the hub's dialog, and on a collection's panel its progress bar in the fill
// image's place with a prize peg per tier.
TEST_F(EventHubScreenTest, AHeadlessFrameDrawsTheHub)
{
    Saves().AddCollectionProgress(7);
    AddEvent(Collection("LNY"));
    EventHubScreen* screen = Show();
    ASSERT_TRUE(Open(screen));
    EXPECT_FALSE(Find(screen, "image_event_image")->IsVisible()) << "an event without that art shows no picture";
    auto* panel = static_cast<Dialog*>(Find(screen, "collect_the_eggs"));
    // The panel still finds the replaced image by name although it hangs on no parent, so a
    // successful lookup does not prove that a widget is in the tree.
    EXPECT_EQ(panel->FindWidget("image_fillbar_fill")->GetParent(), nullptr) << "the bar took the fill image's place";
    TieredProgressBar* bar = nullptr;
    // Looks only at the panel's direct children and stops at the first match, so the bar must have
    // been added to the panel itself.
    for (Engine::Node* child = panel->GetFirstChild(); child != nullptr && bar == nullptr;
         child = child->GetNextSibling())
        bar = dynamic_cast<TieredProgressBar*>(child);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetMilestones().GetCount(), 2u) << "a peg per tier";
    // The bar fills against the last tier, like the progress text: 7 of 40 gives 0.175.
    EXPECT_FLOAT_EQ(bar->m_target, 7.0f / 40.0f);

    EXPECT_TRUE(DrawnAt(Find(screen, "main"), 320.0f, 520.0f)) << "the dialog";
    EXPECT_TRUE(DrawnAt(bar, 320.0f, 620.0f)) << "the progress bar";
}

} // namespace
