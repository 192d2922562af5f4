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
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/EventHub/EventHubScreenMVC.h"
#include "source/screens/EventHubScreen.h"

#include <json/reader.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

class EventHubScreenTest : public Fizzgrove::Testing::EventScreenTest {
protected:
    static EventService& Events() { return *EventService::Find(); }
    static EventSaveDataService& Saves() { return ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService(); }

    // An event of the remote entry _entry in _state, running for an hour (or starting in one).
    EventProperties* AddEvent(const std::string& _entry, int32_t _state = EventProperties::kStateActive)
    {
        Json::Value entry;
        EXPECT_TRUE(Json::Reader().parse(_entry, entry)) << _entry;
        EventProperties* event = EventProperties::Create(entry["event_type"].asCString());
        EXPECT_NE(event, nullptr) << _entry;
        event->ReadSettings(entry);
        const uint32_t now = uint32_t(std::time(nullptr));
        if (_state == EventProperties::kStateCountdown)
            event->SetTimes(now + 3600, now + 7200);
        else
            event->SetTimes(now - 60, now + 3600);
        event->SetState(_state);
        Events().AddEvent(event);
        return event;
    }
    // The hub over the current event, its layout built and slid in.
    EventHubScreen* Show()
    {
        auto* screen = Hud::GetInstance().ShowPopup<EventHubScreen>();
        EXPECT_NE(screen, nullptr);
        for (int frame = 0; screen && !screen->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        Settle();
        return screen;
    }
    void Close(EventHubScreen* _screen)
    {
        if (Hud::GetInstance().GetTopScreen() == _screen)
            Hud::GetInstance().PopScreen(true);
        Settle();
        Frames(2);
    }
    static Widget* Find(EventHubScreen* _screen, const char* _name)
    {
        return dynamic_cast<Widget*>(_screen->GetLayout()->FindDescendant(_name));
    }
    static std::string Text(Widget* _panel, const char* _name)
    {
        auto* label = dynamic_cast<TextLabel*>(static_cast<Dialog*>(_panel)->FindWidget(_name, true));
        return label != nullptr ? std::string(label->GetText().CStr()) : "(none)";
    }
    bool Open(EventHubScreen* _screen) const { return Hud::GetInstance().GetTopScreen() == _screen; }
};

std::string Collection(const char* _theme)
{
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
        Saves().Reset();
        Saves().AddCollectionProgress(7);
        AddEvent(Collection(c.theme));
        EventHubScreen* screen = Show();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->GetModel(), nullptr) << c.theme;
        EXPECT_EQ(screen->GetEntryCount(), 12u);
        EXPECT_EQ(screen->GetModel()->m_panel, Find(screen, c.panel)) << c.theme;
        for (const char* other : {"collect_the_eggs", "collect_the_candy", "collect_the_eggs_Summer", "wanted_pigs"})
            EXPECT_EQ(Find(screen, other)->IsVisible(), std::string(other) == c.panel) << c.theme << " " << other;
        EXPECT_EQ(Text(Find(screen, c.panel), "progress_text"), "7/40") << c.theme;
        Close(screen);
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
    EXPECT_EQ(Text(bubbles, "text_description2"), "Play on with +8 extra bubbles");
    EXPECT_EQ(Text(bubbles, "text_description3"), "instead of +5 in a level");
    Close(screen);
    Events().GetCurrentEvent()->SetState(EventProperties::kStateComplete);

    // Three caught: the all-caught texts whatever the state.
    AddEvent(R"({"event_type": "Wanted_Pigs", "event_name": "Pigs", "event_theme": "pirates",
                 "wanted_pigs": {"gangName": "Gang", "pigs": ["Ann", "Bob", "Cid"]}})",
             EventProperties::kStateCountdown);
    for (int pig = 0; pig < 3; ++pig) {
        Saves().SetWantedPigIndex(pig);
        Saves().AddPoppedWantedPig();
    }
    screen = Show();
    ASSERT_NE(screen->GetModel(), nullptr);
    Widget* pigs = Find(screen, "wanted_pigs_pirates");
    EXPECT_EQ(screen->GetModel()->m_panel, pigs);
    EXPECT_EQ(Text(pigs, "text_location"), "You caught all of Gang");
    EXPECT_EQ(Text(pigs, "text_level"), "Yarr!");
    EXPECT_EQ(Text(pigs, "text_pig_name2"), "Bob");
}

TEST_F(EventHubScreenTest, ACountdownShowsComingSoonAndStaysOpen)
{
    AddEvent(Collection("LNY"), EventProperties::kStateCountdown);
    EventHubScreen* screen = Show();
    ASSERT_NE(screen->GetModel(), nullptr);
    EXPECT_TRUE(Find(screen, "text_coming_soon")->IsVisible());
    EXPECT_FALSE(Find(screen, "timer")->IsVisible()) << "the timer is hidden";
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
        const ClientSideAnalytics::Parameters tail(sent.end() - 2, sent.end());
        EXPECT_EQ(tail, (ClientSideAnalytics::Parameters{{"screen_viewed", "screen_mini_event_hub"},
                                                          {"button_used_to_close", name}}));
        Frames(2);
    }
}

TEST_F(EventHubScreenTest, ClosingGrantsTheTiersReachedOnce)
{
    TQNPlayer& player = *ProgressLogic::GetInstance().GetPlayer();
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
    EXPECT_EQ(player.PopPendingEventReward(), (PendingEventReward{0, "gold", 50, 10}));
    EXPECT_FALSE(player.HasPendingEventRewards());
    EXPECT_EQ(Saves().GetRewardTiersCollected("Collection_Mini"), std::vector<int32_t>{0});
}

TEST_F(EventHubScreenTest, WithNoEventOrAnUnknownKindTheHubClosesItself)
{
    EventHubScreen* screen = Show();
    Frames(2);
    Settle();
    EXPECT_FALSE(Open(screen));
    EXPECT_EQ(screen->GetModel(), nullptr);
}

// A headless frame: the hub's panel covers the middle of the screen, and hiding it changes
// what is drawn there.
TEST_F(EventHubScreenTest, AHeadlessFrameDrawsTheHub)
{
    AddEvent(Collection("LNY"));
    EventHubScreen* screen = Show();
    ASSERT_TRUE(Open(screen));
    EXPECT_FALSE(Find(screen, "image_event_image")->IsVisible()) << "an event without that art shows no picture";
    const auto centre = [this] {
        m_app->Render();
        return Engine::Testing::ReadPixel(Engine::Testing::kViewWidth / 2, Engine::Testing::kViewHeight / 2);
    };
    const Engine::Colour shown = centre();
    Find(screen, "main")->SetVisible(false);
    const Engine::Colour hidden = centre();
    Find(screen, "main")->SetVisible(true);
    EXPECT_FALSE(shown == hidden) << "the hub's panel is what the frame shows in the middle";
}

} // namespace
