// The event reward and event-ended screens in the running game: which pending rewards a
// showing takes, what each kind shows, how the ended screen lets its event complete, and
// what headless frames of them draw.
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Spine/SpineObject.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/EventScreenTest.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/game/actors/CollectionAnimationFlash.h"
#include "source/game/base/GameHelper.h"
#include "source/game/effects/FireworkDialogLayer.h"
#include "source/game/effects/FireworkEffect.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/EventEnded/EventCompleteScreen.h"
#include "source/screens/EventEnded/EventCompleteScreenMVC.h"
#include "source/screens/EventHubScreen.h"
#include "source/screens/EventReward/EventRewardKinds.h"
#include "source/screens/EventReward/EventRewardScreen.h"

#include <json/reader.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// Puts the event reward and event-ended screens on the running game's Hud. Reward tests push
// records onto the player's pending queue, show a screen by its key, then check which records it
// took and what its widgets show. Ended tests add an event whose time is over and check that it
// completes once its screen has been shown. Queue, save data, events and Hud are shared within a
// test, so what one step leaves behind must be closed, popped or completed before the next. The
// last test is apart from the fixture: it runs the game from a command line and compares pixels of
// the resulting image.
class EventRewardScreensTest : public Fizzgrove::Testing::EventScreenTest {
protected:
    static TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
    static EventService& Events() { return *EventService::Find(); }
    static EventSaveDataService& Saves() { return Player().GetEventSaveDataService(); }
    // The meaning of _extra depends on the screen that shows the record: a position for the weekly
    // screen, a count of items for a collection, a count of catches for guest stars.
    static void Pend(int32_t _type, const char* _name, int32_t _amount = 1, int32_t _extra = 0)
    {
        Player().AddPendingEventReward(_type, _name, _amount, _extra);
    }
    static std::vector<int32_t> PendingTypes()
    {
        std::vector<int32_t> types;
        std::vector<PendingEventReward> taken;
        // Types are read by taking every record off and then putting all of them back in the same
        // order, so the queue ends as it began. The two loops must stay apart: putting records
        // back while this one runs would keep it from ending.
        while (Player().HasPendingEventRewards())
            taken.push_back(Player().PopPendingEventReward());
        for (const PendingEventReward& reward : taken) {
            types.push_back(reward.type);
            Pend(reward.type, reward.rewardName.CStr(), reward.amount, reward.extra);
        }
        return types;
    }

    // _screen shown, its layout built and slid in.
    template <class T>
    T* Loaded(T* _screen)
    {
        EXPECT_NE(_screen, nullptr);
        // Waits up to 600 updates of 16 ms for the layout, and a null screen skips the wait. The
        // screen's own type is passed through, so a call can wrap the one that shows the screen.
        for (int frame = 0; _screen && !_screen->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        Settle();
        return _screen;
    }
    EventRewardScreen* ShowReward(const char* _key)
    {
        return Loaded(Hud::GetInstance().ShowScreenByName<EventRewardScreen>(Engine::String(_key)));
    }
    // Closed and unloaded.
    void Close(GUIScreen* _screen)
    {
        // A screen that is no longer on top is not popped, as that would remove the one above it.
        // The frames that follow let the layout unload, which the last check confirms; widgets
        // found earlier must not be used after this.
        if (Hud::GetInstance().GetTopScreen() == _screen)
            Hud::GetInstance().PopScreen(true);
        Settle();
        Frames(2);
        EXPECT_FALSE(_screen->IsLayoutBound());
    }
    bool Open(Engine::Screen* _screen) const { return Hud::GetInstance().GetTopScreen() == _screen; }
    static Widget* Find(GUIScreen* _screen, const char* _name)
    {
        return dynamic_cast<Widget*>(_screen->GetLayout()->FindDescendant(_name));
    }
    static Widget* FindIn(GUIScreen* _screen, const char* _dialog, const char* _name)
    {
        // Searches within one dialog, since names such as image_reward and button_okay occur in
        // several of them and a search of the whole layout could return the wrong one. The dialog
        // itself must exist.
        return dynamic_cast<Widget*>(Find(_screen, _dialog)->FindDescendant(_name));
    }
    static std::string Text(Widget* _label)
    {
        auto* label = dynamic_cast<TextLabel*>(_label);
        return label != nullptr ? std::string(label->GetText().CStr()) : "(none)";
    }
    // Reads the x factor only, which is enough as long as the widget is scaled evenly.
    static float Scale(Widget* _widget) { return _widget->GetTransform()->GetScale().x; }
    static Engine::Node* LastChild(Engine::Node* _node)
    {
        // Walks the siblings to the end. The last child is the one drawn over the others, which is
        // how a test tells that a layer lies on top. A node without children gives null.
        Engine::Node* last = _node->GetFirstChild();
        while (last != nullptr && last->GetNextSibling() != nullptr)
            last = last->GetNextSibling();
        return last;
    }
    static uint32_t Texture(Widget* _image)
    {
        auto* image = dynamic_cast<Image*>(_image);
        return image != nullptr && image->GetDrawer() != nullptr ? image->GetDrawer()->GetTextureId() : 0;
    }

    // An event of the remote entry _entry in _state that ended a minute ago (or runs for an
    // hour), marked started as the game marks it.
    EventProperties* AddEvent(const std::string& _entry, int32_t _state = EventProperties::kStateTimeOver)
    {
        Json::Value entry;
        EXPECT_TRUE(Json::Reader().parse(_entry, entry)) << _entry;
        const int64_t now = int64_t(std::time(nullptr));
        const bool over = _state == EventProperties::kStateTimeOver;
        // The times go into the entry before the event reads it. Both variants started 7200
        // seconds ago; one ended 60 seconds ago, the other has 3600 seconds left.
        entry["timestamp_start"] = Json::Int64(now - 7200);
        entry["timestamp_end"] = Json::Int64(over ? now - 60 : now + 3600);
        // Kinds the remote list does not make (double points) as the base event.
        EventProperties* event = EventProperties::Create(entry["event_type"].asCString());
        if (event == nullptr)
            event = new EventProperties();
        event->ReadSettings(entry);
        // Names the theme's packs, and a wanted-pigs event gets its art data with them.
        event->AddEventDLCPackNames();
        // Comes after ReadSettings, because the mark is kept under the type and id the event has
        // once its entry is read.
        Saves().MarkEventStarted(event->GetEventType(), event->GetId());
        Events().AddEvent(event);
        event->SetState(_state);
        return event;
    }
};

TEST_F(EventRewardScreensTest, AShowingTakesItsRecordsOffTheQueueAndReopensAfresh)
{
    Pend(PendingEventReward::kWinStreak, "fireball", 2);
    Pend(PendingEventReward::kWinStreak, "guestBirdTicket", 1);
    Pend(PendingEventReward::kLocalGuestBirdTier, "gold", 50);
    EventRewardScreen* screen = ShowReward("Local_Win_Streak");
    ASSERT_TRUE(Open(screen));
    const EventRewardScreenModel* first = screen->GetParts().model;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->m_rewards.size(), 1u);
    EXPECT_EQ(std::string(first->m_rewards[0].rewardName.CStr()), "fireball");
    // The queue began as two win-streak records and one guest-bird tier. The showing took just the
    // first, although the second is of the same kind, which leaves types 5 and 3 in their old
    // order.
    EXPECT_EQ(PendingTypes(), (std::vector<int32_t>{5, 3}));
    // Drawn big, except a guest-bird ticket; the fireworks over everything else.
    EXPECT_FLOAT_EQ(Scale(FindIn(screen, "main", "image_reward")), 2.0f);
    EXPECT_EQ(LastChild(screen->GetLayout()), Find(screen, "fireworks_layer"));
    EXPECT_FALSE(screen->GetParts().model->m_fireworks->GetEffects().GetCount() == 0);
    Close(screen);
    // Closing drops the model while the screen object stays. Showing the same key again therefore
    // returns the same instance with a new model, and that one takes the next record.
    EXPECT_EQ(screen->GetParts().model, nullptr);

    EXPECT_EQ(Hud::GetInstance().ShowScreenByName<EventRewardScreen>(Engine::String("Local_Win_Streak")), screen)
        << "one instance per key";
    Loaded(screen);
    ASSERT_NE(screen->GetParts().model, nullptr);
    EXPECT_EQ(std::string(screen->GetParts().model->m_rewards[0].rewardName.CStr()), "guestBirdTicket");
    // The second record is a guest-bird ticket, the exception to the doubled size, so the same
    // widget is back at scale 1.
    EXPECT_FLOAT_EQ(Scale(FindIn(screen, "main", "image_reward")), 1.0f);
    EXPECT_EQ(PendingTypes(), (std::vector<int32_t>{3}));
    Close(screen);
    EXPECT_NE(ShowReward("guest_stars"), screen) << "another key, another instance";
}

TEST_F(EventRewardScreensTest, NothingIsUpdatedWhileAScreenTransitionRuns)
{
    Pend(PendingEventReward::kWinStreak, "gold", 5);
    EventRewardScreen* screen = ShowReward("Local_Win_Streak");
    ASSERT_NE(screen->GetParts().model, nullptr);
    // How far each firework has burst.
    const auto radii = [screen] {
        std::vector<float> now;
        const auto& all = screen->GetParts().model->m_fireworks->GetEffects();
        for (uint32_t i = 0; i < all.GetCount(); ++i)
            now.push_back(all[i]->GetRadius());
        return now;
    };
    // A popup sliding in over it: its updates leave the fireworks as they were.
    ASSERT_NE(Hud::GetInstance().ShowScreenByName<EventRewardScreen>(Engine::String("Local_Happy_Hour"), 1, true),
              nullptr);
    ASSERT_TRUE(Engine::Window::s_instance->IsTransitioning());
    const std::vector<float> before = radii();
    // Updates the screen directly and not through the app. The window's transition therefore does
    // not advance and is still running through all 20 updates, 320 ms for the screen.
    for (int frame = 0; frame < 20; ++frame)
        screen->UpdateScreen(16);
    EXPECT_EQ(radii(), before);
    Settle();
    // Settled, the same updates burst them.
    const std::vector<float> settled = radii();
    for (int frame = 0; frame < 20; ++frame)
        screen->UpdateScreen(16);
    // Gives the first half its meaning: fireworks that never moved at all would also have passed
    // the comparison during the transition.
    EXPECT_NE(radii(), settled);
}

TEST_F(EventRewardScreensTest, WithNothingPendingItTakesNothingAndCloses)
{
    EventRewardScreen* screen = ShowReward("InfiniteLevelDaily");
    Frames(2);
    Settle();
    EXPECT_FALSE(Open(screen));
    // With an empty queue no model is made and the screen closes itself. The case below differs: a
    // record is pending but is not weekly, so a model exists and its reward list stays empty.
    EXPECT_EQ(screen->GetParts().model, nullptr);
    EXPECT_TRUE(screen->WasLayoutEverRequested()) << "the event machine counts the screen as seen";
    // A first record that is not weekly: the weekly screen takes nothing and shows no slot.
    Pend(PendingEventReward::kInfiniteLevelDaily, "gold", 5);
    screen = ShowReward("InfiniteLevelWeekly");
    ASSERT_NE(screen->GetParts().model, nullptr);
    EXPECT_TRUE(screen->GetParts().model->m_rewards.empty());
    EXPECT_EQ(PendingTypes(), (std::vector<int32_t>{1}));
    EXPECT_FALSE(FindIn(screen, "main", "image_reward")->IsVisible());
}

TEST_F(EventRewardScreensTest, TheWeeklyKindFillsTheSlotsByHowManyRecordsLead)
{
    struct Case {
        int records;
        std::vector<const char*> shown;
        int extra;
        const char* position;
    };
    // The extra is a position counted from 0, so the text shows one more: 0 reads 1st, 1 reads
    // 2nd, 21 reads 22nd. The 10 covers the exception among the endings, 11th and not 11st. One or
    // two records use slots 3 and 4, three or more use the first three slots.
    for (const Case& c : {Case{1, {"image_reward3"}, 0, "1st"}, Case{2, {"image_reward3", "image_reward4"}, 10, "11th"},
                          Case{3, {"image_reward", "image_reward1", "image_reward2"}, 21, "22nd"},
                          Case{4, {"image_reward", "image_reward1", "image_reward2"}, 1, "2nd"}}) {
        for (int i = 0; i < c.records; ++i)
            Pend(PendingEventReward::kInfiniteLevelWeekly, i == 0 ? "gold" : "gem", 10 + i, c.extra);
        // A record of another kind behind the weekly ones marks where the screen must stop taking.
        // In the case of four, all four weekly records leave the queue although there are only
        // three slots for them.
        Pend(PendingEventReward::kInfiniteLevelDaily, "gold", 5);
        EventRewardScreen* screen = ShowReward("InfiniteLevelWeekly");
        ASSERT_NE(screen->GetParts().model, nullptr) << c.records;
        EXPECT_EQ(PendingTypes(), (std::vector<int32_t>{1})) << "every leading weekly record and no more";
        for (const char* slot : {"image_reward", "image_reward1", "image_reward2", "image_reward3", "image_reward4"}) {
            // The slot name is turned into a string so that the search compares text; two plain
            // character pointers would be compared by address.
            const bool shown = std::find(c.shown.begin(), c.shown.end(), std::string(slot)) != c.shown.end();
            EXPECT_EQ(Find(screen, slot)->IsVisible(), shown) << c.records << " " << slot;
        }
        // The first record is worth 10. Its label moves with the slots: text_reward_text in the
        // row of three, text_reward_text3 when one or two are shown.
        EXPECT_EQ(Text(Find(screen, c.records >= 3 ? "text_reward_text" : "text_reward_text3")), "x10") << c.records;
        const std::string position = Text(FindIn(screen, "infinite_level", "text_meta_collected"));
        EXPECT_NE(position.find(c.position), std::string::npos) << position;
        Close(screen);
        // Takes off the daily record that the weekly screen left, so the next case starts with an
        // empty queue.
        Player().PopPendingEventReward();
    }
}

TEST_F(EventRewardScreensTest, TheKindsFillTheirOwnWidgets)
{
    // A collection themed halloween: the candy widget, with the count.
    AddEvent(R"({"event_type": "Collection_Mini", "event_name": "Eggs", "event_theme": "halloween"})",
             EventProperties::kStateActive);
    // The record's type is that of a win streak, yet the collection screen takes and shows it: the
    // key decides what the screen looks like. The amount of 100 becomes "x100" and the extra of 40
    // the number of items collected.
    Pend(PendingEventReward::kWinStreak, "gold", 100, 40);
    EventRewardScreen* screen = ShowReward("Collection_Mini");
    EXPECT_TRUE(Find(screen, "collect_the_candy")->IsVisible());
    EXPECT_FALSE(Find(screen, "collect_the_eggs")->IsVisible());
    EXPECT_NE(Text(FindIn(screen, "collect_the_candy", "text_eggs_collected_target")).find("40"), std::string::npos);
    EXPECT_EQ(Text(FindIn(screen, "main", "text_reward_text")), "x100");
    Close(screen);

    // Wanted pigs: the main picture gives way to the poster's.
    Saves().SetLastCaughtWantedPigName("Bob");
    Pend(PendingEventReward::kWinStreak, "gem", 3);
    screen = ShowReward("Wanted_Pigs");
    EXPECT_FALSE(FindIn(screen, "main", "image_reward")->IsVisible());
    EXPECT_EQ(Texture(FindIn(screen, "wanted_pigs", "image_RewardPoster")),
              EventRewardScreenWantedPigsView::kPosterTexture);
    // The main picture is hidden but has still been given its texture, and the poster must show
    // that same one.
    EXPECT_EQ(Texture(FindIn(screen, "wanted_pigs", "image_reward")), Texture(FindIn(screen, "main", "image_reward")));
    EXPECT_EQ(Text(FindIn(screen, "wanted_pigs", "text_pigs_caught")), "You caught Bob!");
    Close(screen);

    // Guest stars: the banner's title and the count the tier was reached with.
    Pend(PendingEventReward::kLocalGuestBirdTier, "gold", 20, 7);
    screen = ShowReward("guest_stars");
    // Texts can be read from a hidden dialog: the guest-stars screen fills labels inside
    // infinite_level while that dialog itself stays invisible, as checked below.
    EXPECT_EQ(Text(FindIn(screen, "infinite_level", "infiniteLevelBannerTitle")), "Guest Stars");
    EXPECT_EQ(Text(FindIn(screen, "infinite_level", "text_meta_collected")), "You caught 7!");
    EXPECT_TRUE(Find(screen, "guest_stars")->IsVisible());
    EXPECT_FALSE(Find(screen, "infinite_level")->IsVisible()) << "not the kind of this key";
}

TEST_F(EventRewardScreensTest, AWinStreakShowsItsWingsAndEitherOkayLeadsToTheHub)
{
    // An okay press leads to the hub, and the hub closes itself when there is no event, so a
    // running one must be there for it to show.
    AddEvent(R"({"event_type": "Super_Fireball", "event_name": "Fire"})", EventProperties::kStateActive);
    auto* record = dynamic_cast<RemoteWinStreakEventSaveData*>(Saves().FindEventSaveData("Local_Win_Streak"));
    ASSERT_NE(record, nullptr);
    struct Case {
        uint32_t streak;
        const char* skin;
        const char* button;
    };
    // The last column names the dialog whose okay is pressed. The first case uses the one in main,
    // which is hidden on this screen but whose signal must still lead to the hub. The wings are
    // gold at streak 0, bronze at 2 and gold again at 4.
    for (const Case& c : {Case{0, "RewardWings_Gold", "main"}, Case{2, "RewardWings_Bronze", "win_streak"},
                          Case{4, "RewardWings_Gold", "win_streak"}}) {
        record->primary_collected = c.streak;
        Pend(PendingEventReward::kWinStreak, "fireball", 1);
        EventRewardScreen* screen = ShowReward("Local_Win_Streak");
        auto* view = dynamic_cast<EventRewardScreenWinStreakView*>(screen->GetParts().view);
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(Find(screen, "main")->IsVisible());
        EXPECT_EQ(Text(FindIn(screen, "win_streak", "text_streak_count")), std::to_string(c.streak));
        ASSERT_NE(view->m_wings, nullptr) << "the placeholder skeleton is in the bundle";
        EXPECT_EQ(std::string(view->m_wings->GetSkinName()), c.skin) << c.streak;
        EXPECT_EQ(view->m_wingsState, 0);
        // Waits at most 300 frames, about 4.8 seconds of game time, for the opening animation to
        // give way to the loop. If it does not, the check below reports it.
        for (int frame = 0; view->m_wingsState == 0 && frame < 300; ++frame)
            m_app->Update(16.0f);
        EXPECT_EQ(view->m_wingsState, 1) << "the opening played, then the loop";
        auto* okay = static_cast<Button*>(FindIn(screen, c.button, "button_okay"));
        okay->m_clickSignal.Emit(okay->GetName());
        Settle();
        EXPECT_NE(dynamic_cast<EventHubScreen*>(Hud::GetInstance().GetTopScreen()), nullptr) << c.button;
        // The hub came up as the top screen and has to be popped before the next case shows the
        // reward screen again.
        Hud::GetInstance().PopScreen(true);
        Settle();
        Frames(2);
    }
}

TEST_F(EventRewardScreensTest, TheEndedScreenLetsItsEventCompleteOnceShown)
{
    EventProperties* event = AddEvent(R"({"event_type": "Collection_Mini", "event_name": "Eggs"})");
    // Keeps a reference of the test's own, so the event can still be passed on and read whatever
    // the service does with its list. The service drops the event near the end of this test.
    const Engine::SharedPtr<EventProperties> held(event);
    // Runs a few frames with no screen up. The event must stay in its time-over state, which shows
    // that the clock alone does not complete it.
    Frames(3);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateTimeOver) << "waits for the screen";
    auto* screen = Loaded(EventCompleteScreen::ShowFor(held));
    ASSERT_TRUE(Open(screen));
    EXPECT_EQ(screen->GetEventId(), event->GetId());
    EXPECT_EQ(screen->GetKindCount(), 13u);
    EXPECT_TRUE(Find(screen, "collect_eggs")->IsVisible());
    Frames(2);
    EXPECT_EQ(event->GetStateIndex(), EventProperties::kStateComplete);
    EXPECT_TRUE(Saves().IsEventCompleted("Collection_Mini", event->GetId()));
    // Completing and removing are separate steps: the event is already recorded as completed in
    // the save data but stays in the service's list while its screen is open.
    EXPECT_EQ(Events().GetEvents().GetCount(), 1u) << "kept while the screen shows it";

    auto* okay = static_cast<Button*>(FindIn(screen, "main", "button_okay"));
    okay->m_clickSignal.Emit(okay->GetName());
    // Pressed a second time before the closing has run, as a quick double tap would do. Only one
    // report may come of it.
    okay->m_clickSignal.Emit(okay->GetName());
    Settle();
    Frames(3);
    EXPECT_FALSE(screen->IsLayoutBound());
    // Id and kind count go back to 0 with the layout, so the closed screen no longer refers to the
    // event.
    EXPECT_EQ(screen->GetEventId(), 0u);
    EXPECT_EQ(screen->GetKindCount(), 0u);
    ASSERT_EQ(m_capture.viewed.size(), 1u) << "one report however often it is pressed";
    const ClientSideAnalytics::Parameters tail(m_capture.viewed[0].end() - 2, m_capture.viewed[0].end());
    EXPECT_EQ(tail, (ClientSideAnalytics::Parameters{{"screen_viewed", "screen_mini_event_ended"},
                                                      {"button_used_to_close", "button_okay"}}));
    EXPECT_EQ(Events().GetEvents().GetCount(), 0u) << "removed once the screen let it go";
}

TEST_F(EventRewardScreensTest, TheEndedKindsShowTheirArt)
{
    // Double points shows the super fireball's art; themed halloween, the candy.
    for (const auto& [entry, widget] :
         {std::pair{R"({"event_type": "Double_Points", "event_name": "Double"})", "super_fireball"},
          std::pair{R"({"event_type": "Furywing", "event_name": "Fury", "event_theme": "halloween"})",
                    "collect_the_candy"}}) {
        EventProperties* event = AddEvent(entry);
        auto* screen = Loaded(EventCompleteScreen::ShowFor(Engine::SharedPtr<EventProperties>(event)));
        ASSERT_NE(screen->GetParts().model, nullptr) << entry;
        EXPECT_TRUE(Find(screen, widget)->IsVisible()) << entry;
        Close(screen);
        // Extra frames after closing let the event complete and leave the service before the next
        // entry is added.
        Frames(3);
    }

    // Wanted pigs {0, 2} caught: pigs 1 and 3 caught, pig 2 still wanted.
    auto* pigs = static_cast<EventWantedPigsProperties*>(AddEvent(
        R"({"event_type": "Wanted_Pigs", "event_name": "Pigs",
            "wanted_pigs": {"gangName": "Gang", "pigs": ["Ann", "Bob", "Cid"]}})"));
    for (int pig : {0, 2}) {
        // The index chooses which pig the next call records as caught, so 0 and 2 mark the first
        // and third and leave the second wanted.
        Saves().SetWantedPigIndex(pig);
        Saves().AddPoppedWantedPig();
    }
    const WantedPigsAssetData* art = pigs->GetWantedPigsAssetData();
    ASSERT_NE(art, nullptr);
    ASSERT_GE(art->m_portraitImageIds.size(), 3u);
    // The gang's pictures come with the event's packs, loaded before it runs.
    for (int32_t pack : art->m_assetPackIds)
        GameHelper::LoadResourcePack(pack);
    for (int frame = 0; frame < 300; ++frame) {
        // Starts from true in every frame and is cleared by any pack still missing, so the wait
        // ends only when all are in at the same time. An empty pack list counts as loaded at once.
        bool loaded = true;
        for (int32_t pack : art->m_assetPackIds)
            loaded = loaded && GameHelper::IsResourcePackLoaded(pack);
        if (loaded)
            break;
        m_app->Update(16.0f);
    }
    // The current pig's picture is its portrait; an index past the gang has none.
    Saves().SetWantedPigIndex(1);
    EXPECT_EQ(pigs->GetCurrentPigImageId(), art->m_portraitImageIds[1]);
    // The size of the list is the first index past its end. The picture id must then be 0, with no
    // read beyond the array.
    Saves().SetWantedPigIndex(int32_t(art->m_portraitImageIds.size()));
    EXPECT_EQ(pigs->GetCurrentPigImageId(), 0u);
    // Back to a pig that exists before the screen is built from this save data.
    Saves().SetWantedPigIndex(1);
    auto* screen = Loaded(EventCompleteScreen::ShowFor(Engine::SharedPtr<EventProperties>(pigs)));
    EXPECT_EQ(Texture(FindIn(screen, "wanted_pigs", "image_pig1")), art->m_secondImageIds[0]);
    EXPECT_EQ(Texture(FindIn(screen, "wanted_pigs", "image_pig2")), art->m_portraitImageIds[1]);
    EXPECT_EQ(Texture(FindIn(screen, "wanted_pigs", "image_pig3")), art->m_secondImageIds[2]);
    EXPECT_EQ(Text(FindIn(screen, "wanted_pigs", "text_pig_name2")), "Bob");
    EXPECT_EQ(Text(FindIn(screen, "wanted_pigs", "text_gang_name")), "Gang");
    EXPECT_FALSE(FindIn(screen, "main", "image_event_image")->IsVisible());
    Close(screen);
    Frames(3);

    // Level blast: never the event image; an unknown kind logs and closes.
    screen = Loaded(EventCompleteScreen::ShowFor(
        Engine::SharedPtr<EventProperties>(AddEvent(R"({"event_type": "Level_Blast", "event_name": "Blast"})"))));
    EXPECT_TRUE(Find(screen, "level_blast")->IsVisible());
    EXPECT_FALSE(FindIn(screen, "main", "image_event_image")->IsVisible());
    Close(screen);
    Frames(3);
    // This event is handed to the screen without being added to the service. It has a type that no
    // kind answers to, so the screen makes no model and closes itself.
    auto* unknown = new EventProperties();
    unknown->SetEventType("Mystery_Kind");
    screen = Loaded(EventCompleteScreen::ShowFor(Engine::SharedPtr<EventProperties>(unknown)));
    Frames(2);
    Settle();
    EXPECT_FALSE(Open(screen));
    EXPECT_EQ(screen->GetParts().model, nullptr);
}

TEST_F(EventRewardScreensTest, OnTheMapTheDueScreensOpenByThemselves)
{
    Hud::GetInstance().Enable();
    auto* map = Hud::GetInstance().ShowScreenByClassName("MapScreen");
    ASSERT_NE(map, nullptr);
    Settle();
    Pend(PendingEventReward::kInfiniteLevelDaily, "gold", 5, 3);
    // No call here opens the reward screen; only the game's own updates on the map may do so. The
    // cast is repeated after the loop, which also ends when 300 frames pass without it.
    for (int frame = 0; !dynamic_cast<EventRewardScreen*>(Hud::GetInstance().GetTopScreen()) && frame < 300; ++frame)
        m_app->Update(16.0f);
    auto* reward = dynamic_cast<EventRewardScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(std::string(reward->GetKey().CStr()), "InfiniteLevelDaily");
    // Waits for the layout first, so that Close checks a real unloading. The reward screen must be
    // gone before the ended screen can take its turn over the map.
    Close(Loaded(reward));

    EventProperties* event = AddEvent(R"({"event_type": "Super_Rainbow", "event_name": "Rainbow"})");
    for (int frame = 0; !dynamic_cast<EventCompleteScreen*>(Hud::GetInstance().GetTopScreen()) && frame < 300; ++frame)
        m_app->Update(16.0f);
    // The cast gives null if the wait ran out. Loaded accepts that and reports it, and the
    // assertion below then ends the test.
    auto* ended = Loaded(dynamic_cast<EventCompleteScreen*>(Hud::GetInstance().GetTopScreen()));
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->GetEventId(), event->GetId());
}

TEST_F(EventRewardScreensTest, ARunningEventsButtonOnTheMapOpensItsHub)
{
    Hud::GetInstance().Enable();
    ASSERT_NE(Hud::GetInstance().ShowScreenByClassName("MapScreen"), nullptr);
    Settle();
    Events().ReadSettings(Json::Value(Json::objectValue)); // remote settings: the HUD icon is on
    AddEvent(R"({"event_type": "Collection_Mini", "event_name": "Eggs"})", EventProperties::kStateActive);
    Frames(30);
    auto* button = dynamic_cast<Button*>(Hud::GetInstance().GetLayout()->FindDescendant("button_mini_event"));
    ASSERT_NE(button, nullptr) << "the map's event button hangs on the HUD";
    // Each node is asked for its own flag only, so a button marked visible could still be under a
    // hidden parent. The walk up to the root rules that out.
    for (Engine::Node* node = button; node != nullptr; node = node->GetParent())
        EXPECT_TRUE(node->IsVisible()) << "shown over the map, through every parent";
    HudSection* section = Hud::GetInstance().GetMiniEventSection();
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->IsShowing()) << "the HUD's mini-event section slid in for the running event";
    button->m_clickSignal.Emit(button->GetName());
    Settle();
    auto* hub = dynamic_cast<EventHubScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(Loaded(hub), nullptr);
    EXPECT_NE(hub->GetModel(), nullptr) << "the running event's hub";
    Frames(2);
    EXPECT_FALSE(section->IsShowing()) << "slid away while a popup is over the map";
}

TEST_F(EventRewardScreensTest, AGiveawayIsGrantedOncePerEventAndShownByItsKind)
{
    EventProperties* event = AddEvent(R"({"event_type": "Super_Fireball", "event_name": "Fire",
                                          "giveaway": {"id": "fireball", "value": 4}})",
                                      EventProperties::kStateActive);
    Frames(2);
    // The call returns what it granted: one reward the first time, and an empty list when it is
    // repeated for the same event.
    EXPECT_EQ(Player().GrantEventRewards(*event).size(), 1u);
    EXPECT_TRUE(Player().GrantEventRewards(*event).empty()) << "once per event";
    EXPECT_EQ(PendingTypes(), std::vector<int32_t>{0});
    // Type 0: the current event's kind shows it.
    EXPECT_EQ(std::string(EventRewardScreen::GetKeyForPendingReward().CStr()), "Super_Fireball");
    EventRewardScreen* screen = ShowReward("Super_Fireball");
    EXPECT_TRUE(Find(screen, "super_fireball_event")->IsVisible());
    EXPECT_EQ(Text(FindIn(screen, "main", "text_reward_text")), "x4");
    EXPECT_FALSE(Player().HasPendingEventRewards());
}

// A headless frame of three weekly rewards with a collected item flying over them.
TEST_F(EventRewardScreensTest, AHeadlessFrameDrawsTheWeeklyRewardsAndAFlyingItem)
{
    // Three weekly records fill the row of image_reward, image_reward1 and image_reward2, so
    // image_reward1 is the one in the middle that is checked below.
    for (const char* name : {"gold", "gem", "infiniteLevelTicket"})
        Pend(PendingEventReward::kInfiniteLevelWeekly, name, 5, 0);
    EventRewardScreen* screen = ShowReward("InfiniteLevelWeekly");
    ASSERT_TRUE(Open(screen));
    EXPECT_TRUE(DrawnAt(Find(screen, "main"), 320.0f, 520.0f)) << "the dialog";
    EXPECT_TRUE(DrawnAt(Find(screen, "image_reward1"), 320.0f, 480.0f)) << "the middle reward";

    CollectionAnimationSettings settings;
    settings.type = 30;
    settings.phase1Duration = 100;
    settings.phase2Duration = 2000;
    settings.phase3Duration = 100;
    // Start and end share the same x, so the flight is straight down and y alone tells how far the
    // item has come.
    settings.startPosition = Engine::Vec2(100.0f, 200.0f);
    settings.endPosition = Engine::Vec2(100.0f, 900.0f);
    settings.showTrail = false;
    CollectionAnimationFlash item(CollectionAnimation::CellConverter(), screen->GetLayout(), settings);
    item.SetVisual(0xE1E68E55, false);
    item.SetVisualScale(3.0f);
    // Fifty updates of 20 ms make 1000 ms. The first phase takes 100 of them, which leaves about
    // 900 of the 2000 ms in the second, so the item is between its start and its end.
    for (int frame = 0; frame < 50; ++frame)
        item.Update(20);
    ASSERT_EQ(item.GetPhase(), 2) << "mid-flight";
    Frames(1);
    const Engine::NodeTransform* transform = item.GetNode()->GetTransform();
    ASSERT_NE(transform, nullptr);
    EXPECT_GT(transform->GetPosition().y, settings.startPosition.y);
    EXPECT_LT(transform->GetPosition().y, settings.endPosition.y);
    EXPECT_TRUE(DrawnAt(item.GetNode(), transform->GetPosition().x, transform->GetPosition().y)) << "the flying item";

    // Over the map the level pack with the trail and arrival timelines is not in: an item flies
    // and lands without them.
    settings.type = 1;
    settings.showTrail = true;
    CollectionAnimationFlash bare(CollectionAnimation::CellConverter(), screen->GetLayout(), settings);
    // The three phases add up to 2200 ms, about 110 updates, so the cap of 400 is reached only by
    // an item that never lands. The missing effect is checked after every update, the landing
    // included.
    for (int frame = 0; bare.IsActive() && frame < 400; ++frame) {
        bare.Update(20);
        EXPECT_EQ(bare.GetEffect(), nullptr);
    }
    EXPECT_FALSE(bare.IsActive()) << "landed";
}

// Uses no fixture, because each pass starts a run of the game with its own arguments and looks
// only at the image it gets back. The 150 frames leave time for the popup to load and slide in.
TEST(EventRewardScreensHeadless, RunsOfTheGameDrawTheRewardAndEndedScreens)
{
    for (const char* name : {"EventRewardScreen", "EventCompleteScreen", "EventHubScreen"}) {
        Tools::Image image;
        ASSERT_TRUE(Fizzgrove::Testing::ShootGame(std::string("--screen ") + name + " --frames 150", image)) << name;
        // Returns the first three channels of a pixel, leaving out any fourth, so that two places
        // can be compared with one check.
        const auto at = [&](int _x, int _y) {
            const uint8_t* p = image.At(uint32_t(_x), uint32_t(_y));
            return std::array<int, 3>{p[0], p[1], p[2]};
        };
        // The popup's panel covers the middle, unlike the title screen's corner beside it.
        EXPECT_NE(at(320, 560), at(20, 560)) << name;
        EXPECT_NE(at(320, 560), at(320, 1030)) << name;
    }
}

} // namespace
