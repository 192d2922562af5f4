/*
 * Checks how the map HUD's mini-event section shows, hides, locks and counts down an event, mostly
 * over a small layout held in the code. The fixture builds the scene, registers an event service
 * with a windowless application, and resets the player's progress and the HUD, which are
 * singletons shared by the cases. A typical case sets an event's state, times and unlock level,
 * adds it to the service and builds the section over the widget's node. It then calls Refresh
 * after a state change or Update to bring the time up to date, and reads the result back from the
 * widgets. One case parses the shipped layout file instead.
 */
#include "source/screens/EventHub/MiniEventHudSection.h"

#include "engine/Application/tests/WindowlessApplication.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Time.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/EventService.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/gui/loading/LayoutFile.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstring>
#include <ctime>
#include <string>

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::SharedPtr;

namespace {

// Both buttons take the same composite face, so the labels and the icon have the same ids under
// each. A lookup must therefore start from a button, not from the whole scene. The buttons also
// share one position, because the section swaps which of them is visible.
const char* kMiniEventLayout = R"({"id": "map_hud", "dialogs": [
  {"id": "mini_event_face", "weburl": "", "composite": true,
   "images": [{"id": "image_event_icon", "image_src": "", "x": 0, "y": 0, "preferredWidth": 60, "preferredHeight": 60}],
   "textLabels": [{"id": "text_event_title", "text": "", "halign": "", "x": 0, "y": 40},
                  {"id": "text_days_number", "text": "", "halign": "", "x": 0, "y": 60},
                  {"id": "text_hours_number", "text": "", "halign": "", "x": 20, "y": 60},
                  {"id": "text_mins_number", "text": "", "halign": "", "x": 40, "y": 60},
                  {"id": "text_colon1", "text": ":", "halign": "", "x": 10, "y": 60},
                  {"id": "text_colon2", "text": ":", "halign": "", "x": 30, "y": 60},
                  {"id": "unlocks_at_text", "text": "Unlocks at", "halign": "", "x": 0, "y": 80},
                  {"id": "level_number_text", "text": "", "halign": "", "x": 0, "y": 100}]},
  {"id": "mini_event_hud", "weburl": "",
   "buttons": [{"id": "button_mini_event", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": "mini_event_face",
                "x": 60, "y": 900, "preferredWidth": 100, "preferredHeight": 100, "soundType": 0},
               {"id": "mini_event_countdown", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": "mini_event_face",
                "x": 60, "y": 900, "preferredWidth": 100, "preferredHeight": 100, "soundType": 0}]}]})";

// The map HUD's mini-event widget over an event service of the test's own.
class MiniEventHudSectionTest : public testing::Test {
protected:
    // Parsing is checked with EXPECT because the fatal ASSERT macros return from the function and
    // cannot be used in a constructor. The layout is then moved into the scene, so it must not be
    // used afterwards.
    MiniEventHudSectionTest()
    {
        auto layout = std::make_unique<GUIScene>();
        std::vector<std::string> errors;
        EXPECT_TRUE(ReadLayoutText(kMiniEventLayout, std::strlen(kMiniEventLayout), "map_hud", *layout, errors));
        scene = SharedPtr<Scene>(Scene::Build(std::move(layout)));
        events = new EventService();
        // The fixture keeps a plain pointer to the service for the cases to use and does not
        // delete it itself.
        application.AddComponent(events);
        events->ReadSettings(Json::Value(Json::objectValue)); // the HUD icon toggle is on
        ProgressLogic::GetInstance().ResetPlayer();
        Hud::GetInstance().Reset();
    }
    // The HUD is reset on both sides of a case, so a screen left open by a failed check does not
    // reach the next one.
    ~MiniEventHudSectionTest() override { Hud::GetInstance().Reset(); }

    Kelvane::Engine::Node* Node() { return scene->FindWidget("mini_event_hud"); }
    // Open from level 0: a profile without a map has reached no level.
    static EventProperties* NewEvent()
    {
        auto* event = new EventProperties();
        event->SetLevelUnlocked(0);
        return event;
    }
    // The casts here and below are unchecked: the ids and widget kinds must match the layout
    // above.
    Button* EventButton() { return static_cast<Button*>(Node()->FindDescendant("button_mini_event")); }
    Button* CountdownButton() { return static_cast<Button*>(Node()->FindDescendant("mini_event_countdown")); }
    // Counts the particle effects among the button's direct children; one nested deeper would not
    // be counted.
    static int Glows(Kelvane::Engine::Node* _button)
    {
        int count = 0;
        for (auto* child = _button->GetFirstChild(); child; child = child->GetNextSibling())
            count += Kelvane::Engine::IsInstanceOf<Kelvane::Engine::ParticleEffectSet>(child) ? 1 : 0;
        return count;
    }
    // Searches below the given button, since the other button has an image with the same id.
    static uint32_t Icon(Button* _button)
    {
        return static_cast<Image*>(_button->FindDescendant("image_event_icon"))->GetDrawer()->GetTextureId();
    }

    // Members are built in this order and destroyed in reverse, so the folders exist before the
    // application starts and the scene is released before the application ends.
    Kelvane::Engine::Testing::TempFolders folders;
    Kelvane::Engine::Testing::WindowlessApplication application{Kelvane::Engine::String("mini event test")};
    SharedPtr<Scene> scene;
    EventService* events;
};

} // namespace

TEST_F(MiniEventHudSectionTest, WithoutAnEventNothingShows)
{
    // The section hides the widget's node and leaves the buttons' own flags alone. A button's
    // IsVisible can thus be true while its parent is hidden.
    MiniEventHudSection section(Node(), HudSection::eAnchor_Bottom);
    EXPECT_FALSE(section.IsShown());
    EXPECT_FALSE(Node()->IsVisible());
    EXPECT_TRUE(EventButton()->IsVisible()) << "the buttons stay as they are";
    EXPECT_TRUE(CountdownButton()->IsVisible());
}

TEST_F(MiniEventHudSectionTest, CountdownToActiveSwapsTheButtonsAndGlowsOnce)
{
    auto* event = NewEvent();
    event->SetState(EventProperties::kStateCountdown);
    event->SetIconId(0x4575D500);
    event->SetEventName("event_title_key");
    // Built before the event is added, so the section must pick the event up from the service's
    // change, with no Refresh from the case.
    MiniEventHudSection section(Node(), HudSection::eAnchor_Bottom);
    events->AddEvent(event); // the service's change refreshes the section
    EXPECT_TRUE(section.IsShown());
    EXPECT_FALSE(EventButton()->IsVisible());
    EXPECT_TRUE(CountdownButton()->IsVisible());
    EXPECT_EQ(Icon(CountdownButton()), 0x4575D500u);
    EXPECT_EQ(Glows(EventButton()), 0);

    event->SetState(EventProperties::kStateActive);
    // Here the state was set on the event itself, not through the service, so the case asks for
    // the refresh.
    section.Refresh();
    EXPECT_TRUE(EventButton()->IsVisible());
    EXPECT_FALSE(CountdownButton()->IsVisible());
    EXPECT_EQ(Icon(EventButton()), 0x4575D500u);
    EXPECT_EQ(Glows(EventButton()), 1);
    // The lambda finds the first particle effect among the children, and that must be the button's
    // first child. Children are drawn in order, so any other place would put the glow over part of
    // the button.
    EXPECT_EQ(EventButton()->GetFirstChild(), [&] {
        for (auto* child = EventButton()->GetFirstChild(); child; child = child->GetNextSibling())
            if (Kelvane::Engine::IsInstanceOf<Kelvane::Engine::ParticleEffectSet>(child))
                return child;
        return static_cast<Kelvane::Engine::Node*>(nullptr);
    }()) << "the glow is drawn beneath the button";
    section.Refresh();
    EXPECT_EQ(Glows(EventButton()), 1) << "one glow however often it refreshes";

    // The event stays in the service's list; its state alone must be enough to hide the section.
    event->SetState(EventProperties::kStateTimeOver);
    section.Refresh();
    EXPECT_FALSE(section.IsShown());
}

TEST_F(MiniEventHudSectionTest, AnEventRunningBeforeTheSectionIsMadeShowsAtOnce)
{
    auto* event = NewEvent();
    event->SetState(EventProperties::kStateActive);
    events->AddEvent(event);
    // The event was added before there was a section to be told of it, so the constructor has to
    // look for one itself. Neither Refresh nor Update is called before the checks.
    MiniEventHudSection section(Node(), HudSection::eAnchor_Bottom);
    EXPECT_TRUE(section.IsShown());
    EXPECT_TRUE(Node()->IsVisible());
    EXPECT_TRUE(Node()->IsActive());
}

// Days, hours and minutes left on the button shown: to the start while counting down,
// then to the end; never below zero.
TEST_F(MiniEventHudSectionTest, CountsDownToTheStartThenToTheEnd)
{
    // Joins the three numbers with a space after each, which is why the expected text ends in a
    // space.
    auto shown = [](Button* _button) {
        std::string text;
        for (const char* name : {"text_days_number", "text_hours_number", "text_mins_number"})
            text += std::string(static_cast<TextLabel*>(_button->FindDescendant(name))->GetText().CStr()) + " ";
        return text;
    };
    // 30 s past each whole minute, so a second passing while the test runs changes nothing.
    const uint32_t now = uint32_t(std::time(nullptr));
    auto* event = NewEvent();
    event->SetState(EventProperties::kStateCountdown);
    // The end is deliberately a different distance away from the start. Counting to the start
    // gives 2 days, 3 hours and 4 minutes, while counting to the end would give "00 59" and the
    // seconds, so the text shows which time was used.
    event->SetTimes(now + 2 * 86400 + 3 * 3600 + 4 * 60 + 30, now + 59 * 60 + 30);
    events->AddEvent(event);
    MiniEventHudSection section(Node(), HudSection::eAnchor_Bottom);
    section.Update(16.0f);
    EXPECT_EQ(shown(CountdownButton()), "02 03 04 ");

    event->SetState(EventProperties::kStateActive);
    // The start is now past and the end is 59 min 30 s ahead, so the fields read 00 hours, 59
    // minutes and about 30 seconds. The seconds may move on while the case runs, so only the first
    // six characters are compared.
    event->SetTimes(now - 60, now + 59 * 60 + 30);
    section.Refresh();
    section.Update(16.0f);
    EXPECT_EQ(shown(EventButton()).substr(0, 6), "00 59 ") << "the last day shows hours, minutes, seconds";

    // The end is 100 s past while the state is still active. Update must notice this by itself, as
    // no Refresh follows the new times.
    event->SetTimes(now - 3600, now - 100);
    section.Update(16.0f);
    EXPECT_FALSE(Node()->IsVisible()) << "no time left hides the section in the same frame";
}

// Two-digit numbers: days, hours and minutes while a day or more is left, then hours,
// minutes and seconds.
TEST_F(MiniEventHudSectionTest, TheNumbersShowDaysHoursMinutesThenHoursMinutesSeconds)
{
    struct Case {
        uint32_t seconds;
        const char* shown;
        float daysScale; // three digits fit the room of two
    };
    MiniEventHudSection section(Node(), HudSection::eAnchor_Bottom);
    // There is no event here to choose a button, so the case names the one whose labels
    // ShowTimeLeft writes.
    section.BindLabels(EventButton());
    // 90061 s is 1 day, 1 hour, 1 minute and 1 second, and the second is dropped. 3661 s gives the
    // same text, but as hours, minutes and seconds. "100" is shrunk to 2/3 so that three digits
    // take the width of two, and the case after it checks that the scale returns to 1.
    for (const Case& c : {Case{86400 + 3600 + 61, "01 01 01", 1.0f}, Case{100 * 86400, "100 00 00", 2.0f / 3.0f},
                          Case{3600 + 61, "01 01 01", 1.0f}, Case{59, "00 00 59", 1.0f}}) {
        section.ShowTimeLeft(c.seconds);
        std::string text;
        for (const char* name : {"text_days_number", "text_hours_number", "text_mins_number"})
            text += std::string(text.empty() ? "" : " ")
                + static_cast<TextLabel*>(EventButton()->FindDescendant(name))->GetText().CStr();
        EXPECT_EQ(text, c.shown) << c.seconds;
        EXPECT_FLOAT_EQ(EventButton()->FindDescendant("text_days_number")->GetTransform()->GetScale().x, c.daysScale)
            << c.seconds;
    }
}

TEST_F(MiniEventHudSectionTest, TheIconToggleOffKeepsTheSectionHidden)
{
    auto* event = NewEvent();
    event->SetState(EventProperties::kStateActive);
    event->SetTimes(uint32_t(std::time(nullptr)) - 60, uint32_t(std::time(nullptr)) + 3600);
    events->AddEvent(event);
    MiniEventHudSection section(Node(), HudSection::eAnchor_Bottom);
    section.Update(16.0f);
    // Shown first with the toggle on, so the hidden section at the end can be put down to the
    // toggle.
    EXPECT_TRUE(Node()->IsVisible());
    Json::Value root;
    root["toggles"]["event_hud_icon_active"] = false;
    events->ReadSettings(root); // which empties the list
    // The list was emptied, so an event with the same state and times is added again; without it
    // the section would be hidden merely for want of an event.
    auto* again = NewEvent();
    again->SetState(EventProperties::kStateActive);
    again->SetTimes(uint32_t(std::time(nullptr)) - 60, uint32_t(std::time(nullptr)) + 3600);
    events->AddEvent(again);
    section.Update(16.0f);
    EXPECT_FALSE(Node()->IsVisible());
}

// Below the unlock level: the lock texts with the level before it, no digits, no touches;
// reaching the level switches to the countdown on the next update.
TEST_F(MiniEventHudSectionTest, BelowTheUnlockLevelTheLockTextShowsUntilTheLevelIsReached)
{
    auto* event = NewEvent();
    event->SetState(EventProperties::kStateActive);
    event->SetTimes(uint32_t(std::time(nullptr)) - 60, uint32_t(std::time(nullptr)) + 3600);
    // The profile was reset in the fixture and is below level 10. The label names the level before
    // the unlock level, 10 - 1 = 9.
    event->SetLevelUnlocked(10);
    events->AddEvent(event);
    MiniEventHudSection section(Node(), HudSection::eAnchor_Bottom);
    section.Update(16.0f);
    EXPECT_FALSE(section.IsUnlocked());
    EXPECT_TRUE(EventButton()->FindDescendant("unlocks_at_text")->IsVisible());
    auto* level = static_cast<TextLabel*>(EventButton()->FindDescendant("level_number_text"));
    EXPECT_TRUE(level->IsVisible());
    EXPECT_EQ(std::string(level->GetText().CStr()), "Level 9");
    EXPECT_FALSE(EventButton()->FindDescendant("text_days_number")->IsVisible());
    EXPECT_FALSE(Node()->IsActive()) << "the locked section takes no touch";

    // Lowering the event's level has the same effect as raising the player's and needs no map. The
    // next Update has to notice it, as Refresh is not called.
    event->SetLevelUnlocked(0); // the profile's level now reaches it
    section.Update(16.0f);
    EXPECT_TRUE(section.IsUnlocked());
    EXPECT_TRUE(EventButton()->FindDescendant("text_days_number")->IsVisible());
    EXPECT_FALSE(level->IsVisible());
    EXPECT_TRUE(Node()->IsActive());
}

TEST_F(MiniEventHudSectionTest, TheColonsShowOnEvenSecondsOnly)
{
    auto* event = NewEvent();
    event->SetState(EventProperties::kStateActive);
    event->SetTimes(uint32_t(std::time(nullptr)) - 60, uint32_t(std::time(nullptr)) + 3600);
    events->AddEvent(event);
    MiniEventHudSection section(Node(), HudSection::eAnchor_Bottom);
    // The clock is read before and after the update. Equal readings mean the update ran within the
    // second "before", so its parity is the one the colons must follow. Otherwise the try is
    // skipped and a second one made. A run checks whichever parity the clock happens to have.
    for (int tries = 0; tries < 2; ++tries) {
        const uint32_t before = uint32_t(Kelvane::Engine::Time::Now());
        section.Update(16.0f);
        if (uint32_t(Kelvane::Engine::Time::Now()) != before)
            continue; // a second turned over during the update
        EXPECT_EQ(EventButton()->FindDescendant("text_colon1")->IsVisible(), before % 2 == 0);
        EXPECT_EQ(EventButton()->FindDescendant("text_colon2")->IsVisible(), before % 2 == 0);
    }
}

TEST_F(MiniEventHudSectionTest, TheShippedLayoutHoldsBothButtonsWithIconTimeAndCaption)
{
    GUIScene shipped;
    std::vector<std::string> errors;
    // The file name is appended directly, so the assets folder's path must end in a separator.
    const std::string text
        = Kelvane::Engine::Testing::TempFolders::Get(std::string(KELVANE_ASSETS_DIR) + "screen_mini_event_hud.json");
    // Stops the case if parsing fails, since the dialog is looked up and dereferenced next. The
    // first error is printed if there is one.
    ASSERT_TRUE(ReadLayoutText(text.data(), text.size(), "screen_mini_event_hud.json", shipped, errors))
        << (errors.empty() ? "" : errors[0]);
    // The whole scene is passed along with the dialog, so that parts the dialog refers to by id
    // can be found in it.
    SharedPtr<Dialog> node(Scene::BuildDialog(*shipped.FindDialog("mini_event_hud"), shipped));
    // Each button has its own caption where the other's would lie over it.
    struct Face {
        const char* button;
        const char* caption;
        // The caption that belongs to the other button and must be absent from this one.
        const char* without;
    };
    for (const Face& face : {Face{"button_mini_event", "text_event_title", "text_start_in"},
                             Face{"mini_event_countdown", "text_start_in", "text_event_title"}}) {
        Kelvane::Engine::Node* found = node->FindDescendant(face.button);
        // Fatal, because the checks after it search below this button.
        ASSERT_TRUE(Kelvane::Engine::IsInstanceOf<Button>(found)) << face.button;
        EXPECT_TRUE(Kelvane::Engine::IsInstanceOf<Image>(found->FindDescendant("image_event_icon"))) << face.button;
        for (const char* label : {face.caption, "text_days_number", "text_hours_number", "text_mins_number"})
            EXPECT_TRUE(Kelvane::Engine::IsInstanceOf<TextLabel>(found->FindDescendant(label))) << face.button << " " << label;
        EXPECT_EQ(found->FindDescendant(face.without), nullptr) << face.button;
    }
}

// The click signal is emitted directly, so the handlers are checked without placing a touch, and
// without an event being present.
TEST_F(MiniEventHudSectionTest, BothButtonsOpenTheEventHub)
{
    MiniEventHudSection section(Node(), HudSection::eAnchor_Bottom);
    for (Button* button : {EventButton(), CountdownButton()}) {
        button->m_clickSignal.Emit(button->GetName());
        // The whole list is compared, so a click that opened a second screen as well would fail.
        EXPECT_EQ(Hud::GetInstance().GetShownNames(), std::vector<Kelvane::Engine::String>{"EventHubScreen"});
        // Closes the screen before the next button is tried; left open, the first button's screen
        // could satisfy the second check.
        Hud::GetInstance().PopScreen();
    }
}
