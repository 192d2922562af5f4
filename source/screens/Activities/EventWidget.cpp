/*
 * Turns one activity into a tile that judges its own state every frame and redraws its children
 * when that state changes. The data object answers for start, end and unlock level according to
 * its kind; GetCurrentState weighs these against the clock and the player's level, and ChangeState
 * turns the result into visible children, blurb and countdown. Title and picture are chosen once,
 * during construction, while the blurb is chosen anew at each change of state. Refresh runs the
 * cycle and also closes the screen when an ended remote event has gone. Taps take a separate path,
 * from the view button's signal to OnViewPressed, which picks a screen by kind and then by type.
 */
#include "source/screens/Activities/EventWidget.h"
#include "source/SpecialEvent/GuestBirds.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"

#include "engine/Core/Colour.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/Localization/Localization.h"
#include "engine/Spine/SpineScreen.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/SimpleEventProperties.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/NumberedTexts.h"
#include "source/gui/TextLabel.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/EventHubScreen.h"
#include "source/screens/InfiniteLevel/InfiniteLevelInfoScreen.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// Applied each time a look with a countdown is entered, after the timer has been bound.
const Engine::Vec2 kTimerPosition(360.0f, 20.0f);
constexpr int32_t kTitleFontSize = 1;
// The ending-soon digits: a dark purple without a shadow.
const Engine::Colour kEndingSoonColour(uint8_t(76), uint8_t(0), uint8_t(76), uint8_t(255));
// The first and the last tenth of an event's time are "new" and "ending soon".
constexpr double kMarginShare = 0.1;
// The happy hour's screen opens on its information page.
constexpr int32_t kHappyHourInfoPage = 2;

// GetDescriptions takes the first row that fits, so a row with a theme must stand before the row
// of the same type without one; otherwise the general row would hide it. A non-zero line1 means
// that line2 is used as well and the two text pointers are not read.
struct Blurb {
    const char* type;
    const char* theme; // null: any theme
    int32_t line1;     // a numbered text, or 0 for the texts below
    int32_t line2;
    const char* text1;
    const char* text2;
};
// The challenge tower's two modes are told apart in GetDescriptions.
constexpr Blurb kBlurbs[] = {
    {"Super_Fireball", nullptr, 0, 0, "All Fireballs are SUPER-CHARGED", "for extra popping power!"},
    {"Super_Rainbow", nullptr, 0, 0, "All your Rainbow Bubbles now", "have extra matching power!"},
    {"Collection_Mini", EventProperties::kThemeHalloween, 388, 389, nullptr, nullptr},
    {"Collection_Mini", EventProperties::kThemeSummer, 0, 0, "Collect the Treats in every", "level to earn rewards!"},
    {"Collection_Mini", nullptr, 0, 0, "Collect the Eggs in every level", "to earn BIG REWARDS!"},
    {"Unlimited_Lives_Mini", nullptr, 0, 0, "For a limited time only", "enjoy UNLIMITED lives on us!"},
    {"Guest_Bird", nullptr, 0, 0, "Play as a special guest to earn", "Stars and unlock cool rewards!"},
    {"Local_Guest_Bird", nullptr, 0, 0, "Play as a special guest to earn", "Stars and unlock cool rewards!"},
    {"Local_Win_Streak", nullptr, 0, 0, "Keep up your win streak and", "earn boosts on every level!"},
    {"Level_Blast", nullptr, 0, 0, "Beat the Ravid Ivivod", "for huge rewards!"},
    {"Wanted_Pigs", nullptr, 0, 0, "Capture the wanted pigs hiding", "in the levels for big rewards!"},
    {"InfiniteLevel", nullptr, 0, 0, "Help Dromund collect pigs to", "earn rewards every day!"},
    {"SeasonActivity", nullptr, 0, 0, "Seeeeeeaasons!!", "Winter can be fun!"},
    {"Local_Happy_Hour", nullptr, 1812, 1813, nullptr, nullptr},
};

// This table is searched before the special cases in GetBackgroundTextureId, so a row added here
// for a type overrides any choice by theme, mode or bird made there.
struct Background {
    const char* type;
    uint32_t texture;
};
// The types whose picture depends on nothing but the type.
constexpr Background kBackgrounds[] = {
    {"Super_Fireball", 0xF11BFADD},   {"Super_Rainbow", 0xA2A5808E},  {"Unlimited_Lives_Mini", 0x1BF32E00},
    {"Level_Blast", 0x8CB82867},      {"Local_Win_Streak", 0xF1A30127}, {"InfiniteLevel", 0x0462698B},
    {"SeasonActivity", 0xD3EB7EBD},   {"Local_Happy_Hour", 0x60706DF1},
};
// These four depend on the event's theme or the tower's mode as well as on the type, so they
// cannot be rows of the table above.
constexpr uint32_t kPiratesWantedPigs = 0x36E827E2;
constexpr uint32_t kWantedPigs = 0xAA558E47;
constexpr uint32_t kHardTower = 0x6EF6F671;
constexpr uint32_t kNormalTower = 0x0CCFA439;

// The local guest bird's period's bird, by the local wall clock; 0 without one.
uint32_t LocalBirdOfTheHour()
{
    const LocalGuestBirdManager* manager = LocalGuestBirdManager::Find();
    return manager != nullptr ? manager->GetBirdForTime(manager->LocalNow()) : 0;
}

// A guest bird's picture; 0 for the birds without one.
uint32_t GuestBirdBackground(int32_t _bird)
{
    // An id that is not listed, 0 included, gets the default picture. The birds that return 0 keep
    // whatever picture the layout has, because SetupBackground skips a zero texture.
    switch (_bird) {
    case 2: return 0x90ABE408;
    case 5: return 0x66159C2A;
    case 7: return 0x5A5995B8;
    case 9: return 0x634742EE;
    case 10: return 0x67E74E24;
    case 12: return 0xD0C23D89;
    case 4:
    case 13:
    case 14:
    case 15: return 0;
    default: return 0xE4E5106B;
    }
}

// May be null, so each caller tests it and has its own answer for a missing service.
EventService* Events()
{
    return EventService::Find();
}

// Returns a counted reference, which keeps the event alive while the caller reads it; null when
// the service or the event is missing.
Engine::SharedPtr<EventProperties> RemoteEventOfType(const Engine::String& _type)
{
    const EventService* events = Events();
    return events != nullptr ? events->FindEvent(_type) : nullptr;
}

// Keeps the popup arguments in one place, so the endless mode's and the remote events' screens
// open the same way.
template <typename T>
void OpenFromTile()
{
    Hud::GetInstance().ShowPopup<T>(0, false, true, true, true);
}

// The screens of activities built by other areas, made by name; they come in as the others do.
void OpenFromTileByName(const char* _name, int32_t _setupIndex)
{
    // A null or different kind of screen fails the cast and is left as it came. A negative index
    // means no setup: the happy hour passes 2, the other two callers pass -1.
    Engine::Screen* shown = Hud::GetInstance().ShowScreenByClassName(_name, 0, true);
    if (auto* spine = dynamic_cast<Engine::SpineScreen*>(shown); spine != nullptr && _setupIndex >= 0)
        spine->Setup(_setupIndex);
}

} // namespace

// The type is stored beside the reference because a remote event is looked up by type later, when
// the service may already have dropped it. A null event leaves the type empty.
EventWidgetData::EventWidgetData(EventProperties* _event)
    : m_eventType(_event != nullptr ? _event->GetEventType() : Engine::String()),
      m_kind(EventProperties::IsLocalEvent(_event) ? kLocalEvent : kRemoteEvent),
      m_eventProperties(_event)
{
}

// These two strings must match the type column of the blurb and background tables, or the tile
// would show neither text nor its own picture.
EventWidgetData::EventWidgetData(int32_t _kind) : m_kind(_kind)
{
    if (_kind == kInfiniteLevel)
        m_eventType = "InfiniteLevel";
    else if (_kind == kSeasonActivity)
        m_eventType = "SeasonActivity";
}

uint32_t EventWidgetData::GetStartTime() const
{
    // The service is asked again on each call instead of using the held event. Once the service
    // has dropped the event, start and end both come back as 0, and GetCurrentState then reads the
    // tile as over.
    if (m_kind == kRemoteEvent) {
        const Engine::SharedPtr<EventProperties> event = RemoteEventOfType(m_eventType);
        return event ? event->GetStartTime() : 0;
    }
    if (m_kind == kLocalEvent)
        return m_eventProperties ? m_eventProperties->GetStartTime() : 0;
    // The kinds without an event start at 0, so an unsigned clock is never before their start.
    return 0;
}

uint32_t EventWidgetData::GetEndTime() const
{
    // A local event is read through the held reference, unlike a remote one. The season activity
    // returns the largest 32-bit value, so the ordinary comparisons work without a special case
    // for "no end".
    switch (m_kind) {
    case kLocalEvent: return m_eventProperties ? m_eventProperties->GetEndTime() : 0;
    case kRemoteEvent: {
        const Engine::SharedPtr<EventProperties> event = RemoteEventOfType(m_eventType);
        return event ? event->GetEndTime() : 0;
    }
    case kInfiniteLevel: return InfiniteLevelManager::GetNextResetTime();
    case kSeasonActivity: return kNoEnd;
    default: return 0;
    }
}

// With kNoUnlock the tile counts as locked for any level a player could have reached, while 0 can
// never lock it.
uint32_t EventWidgetData::GetUnlockLevel() const
{
    switch (m_kind) {
    case kLocalEvent:
    case kRemoteEvent:
        return m_eventProperties ? uint32_t(m_eventProperties->GetLevelUnlocked()) : kNoUnlock;
    case kInfiniteLevel: return uint32_t(InfiniteLevelDataManager::GetInstance().GetLevelData().levelUnlocked);
    case kSeasonActivity: return 0;
    default: return kNoUnlock;
    }
}

// A missing service counts as the event being gone. The endless mode and the season activity have
// no event to lose and answer false.
bool EventWidgetData::IsEventGone() const
{
    if (m_kind == kRemoteEvent) {
        const EventService* events = Events();
        return events == nullptr || !events->IsEventRunning(m_eventType);
    }
    if (m_kind == kLocalEvent) {
        const LocalEventService* local = LocalEventService::Find();
        return local == nullptr || !local->HasEvent(m_eventType);
    }
    return false;
}

// Takes ownership of _data and deletes it in the destructor. Null is tolerated while the tile is
// built, but Update reads the data without a test, so a tile that is updated must have it.
EventWidget::EventWidget(EventWidgetData* _data, Dialog* _face)
    : Button(Engine::String(), Engine::Vec2(0.0f, 0.0f), _face, Engine::Vec2(0.0f, 0.0f), kSoundNone), m_data(_data),
      m_timer(_data != nullptr && _data->GetKind() == EventWidgetData::kInfiniteLevel ? TimerWidget::kServerTime
                                                                                      : TimerWidget::kDeviceTime)
{
    Setup();
}

EventWidget::~EventWidget()
{
    // The signal was given a pointer to this tile, so the connection has to go before the tile
    // does.
    if (m_view != nullptr)
        m_view->m_clickSignal.Disconnect({this, &EventWidget::OnViewClicked});
    delete m_data;
}

void EventWidget::Setup()
{
    // The pointer is kept for the destructor's disconnect. A layout without this button leaves it
    // null, and the tile then has no tap handler.
    m_view = dynamic_cast<Button*>(FindWidget("button_view", true));
    if (m_view != nullptr)
        m_view->m_clickSignal.Connect({this, &EventWidget::OnViewClicked});
    // The badges and the countdown are laid out as buttons but only show: they take no taps.
    for (const char* shown : {"badge_new", "badge_comingsoon", "badge_endingsoon", "event_timer"})
        if (auto* display = dynamic_cast<Button*>(FindWidget(shown, true)))
            display->SetTouchEnabled(false);
    if (m_data != nullptr)
        if (TextLabel* title = dynamic_cast<TextLabel*>(FindWidget("text_event", true))) {
            // The second of the four sizes: a larger title runs into the badges above it.
            title->SetFontStyle(kTitleFontSize);
            title->SetText(GetEventTitle(), true);
        }
    SetupBackground();
    // The tile is a Button itself; its own touch is switched off so that opening is left to
    // button_view.
    SetTouchEnabled(false);
}

Engine::String EventWidget::GetEventTitle() const
{
    if (m_data == nullptr)
        return Engine::String();
    switch (m_data->GetKind()) {
    case EventWidgetData::kInfiniteLevel: return "Brindle";
    case EventWidgetData::kSeasonActivity: return "Some sort of Season";
    case EventWidgetData::kLocalEvent:
    case EventWidgetData::kRemoteEvent: break;
    default: return Engine::String();
    }
    // The happy hour and the local guest bird ignore the event's own name: one has a numbered
    // text, the other is called after the bird of the current period. Setup asks for the title
    // once, so a later change of bird does not rename an existing tile.
    if (m_data->GetEventType() == "Local_Happy_Hour")
        return GetNumberedText(1811);
    if (m_data->GetKind() == EventWidgetData::kLocalEvent && m_data->GetEventType() == "Local_Guest_Bird")
        return GuestBirds::GetGuestBirdName(LocalBirdOfTheHour());
    const EventProperties* event = m_data->GetEventProperties();
    return event != nullptr ? event->GetEventName() : Engine::String();
}

// The override wins over every other clock. The endless mode then uses its own time, and the rest
// use the event service's, falling back to the device clock when there is no service.
uint32_t EventWidget::Now() const
{
    if (s_now != nullptr)
        return s_now();
    if (m_data != nullptr && m_data->GetKind() == EventWidgetData::kInfiniteLevel)
        return InfiniteLevelUtils::GetCurrentTime();
    const EventService* events = Events();
    return events != nullptr ? events->Now() : uint32_t(Engine::Time::Now());
}

// The order of the tests sets their priority: times come before the level, so an event that has
// not begun shows as coming soon even to a player who could not enter it, and one that has ended
// is never shown as locked. Only a remote event can be over; other kinds past their end return to
// coming soon.
int32_t EventWidget::GetCurrentState() const
{
    const uint32_t now = Now();
    const uint32_t start = m_data->GetStartTime();
    if (now < start)
        return kStateComingSoon;
    const uint32_t end = m_data->GetEndTime();
    const bool remote = m_data->GetKind() == EventWidgetData::kRemoteEvent;
    if (now >= end)
        return remote ? kStateOver : kStateComingSoon;
    // Even within its own times a remote event waits as coming soon until the service has a
    // current event.
    if (remote) {
        const EventService* events = Events();
        if (events == nullptr || !events->GetCurrentEvent())
            return kStateComingSoon;
    }
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // Without a player the level counts as 0, which locks every activity whose unlock level is 1
    // or more.
    const uint32_t reached = player != nullptr ? player->GetLevelReachedOnCurrentMap() : 0;
    if (reached < m_data->GetUnlockLevel())
        return kStateLocked;
    // The earlier tests leave start <= now < end, so the subtraction cannot wrap. For start 1000
    // and end 2000 the margin is 100: new from 1000 to 1099, running from 1100 to 1900, ending
    // soon from 1901 to 1999. A span shorter than 10 gives margin 0 and is running throughout.
    const auto margin = uint32_t(double(end - start) * kMarginShare);
    if (now < start + margin)
        return kStateNew;
    if (now > end - margin)
        return kStateEndingSoon;
    return kStateRunning;
}

void EventWidget::Show(const char* _name, bool _visible) const
{
    // A layout may lack any of these children; a missing one is passed over.
    if (Widget* widget = FindWidget(_name, true))
        widget->SetVisible(_visible);
}

void EventWidget::ChangeState(int32_t _state)
{
    if (_state == kStateNone) {
        Engine::LogError("EventWidget: ChangeState asked for state 0; the tile stays as it is");
        return;
    }
    // Refresh calls this every frame, so this test is what keeps the texts and the countdown from
    // being rebuilt each time.
    if (_state == m_state)
        return;
    // Stored as kStateOverKept, which GetCurrentState never returns. Refresh uses it to know that
    // the tile was already over on an earlier frame; repeated calls with kStateOver simply store
    // it again.
    if (_state == kStateOver) {
        // An ended event keeps the look it had.
        m_state = kStateOverKept;
        return;
    }
    m_state = _state;
    // overlay_locked, badge_new, badge_comingsoon, badge_endingsoon, image_timer, button_view, event_timer.
    struct Look {
        bool locked, isNew, comingSoon, endingSoon, timerImage, view, timer;
    };
    Look look{};
    // New and running differ only in the badge, and ending soon swaps the timer image for its own
    // badge. The view button and the countdown go together: both are shown in these three looks
    // and hidden in the other two.
    switch (_state) {
    case kStateComingSoon: look = {false, false, true, false, false, false, false}; break;
    case kStateLocked: look = {true, false, false, false, false, false, false}; break;
    case kStateNew: look = {false, true, false, false, true, true, true}; break;
    case kStateRunning: look = {false, false, false, false, true, true, true}; break;
    case kStateEndingSoon: look = {false, false, false, true, false, true, true}; break;
    default: return;
    }
    Show("overlay_locked", look.locked);
    Show("badge_new", look.isNew);
    Show("badge_comingsoon", look.comingSoon);
    Show("badge_endingsoon", look.endingSoon);
    Show("image_timer", look.timerImage);
    // The locked look leaves this child as it is, and every other look hides it.
    if (_state != kStateLocked)
        Show("image_locked", false);
    Show("button_view", look.view);
    Show("event_timer", look.timer);
    Show("event_ending_timer", false);
    if (_state == kStateLocked) {
        // The number shown is one below the stored level: a stored 21 reads "Level 20". The state
        // is locked only when the stored level is above the reached one, so it is at least 1 and
        // the subtraction cannot wrap.
        const Engine::String level = Engine::String::FromInt(int32_t(m_data->GetUnlockLevel() - 1));
        SetDescriptionLines({Engine::Localization::GetText("Unlocks at Level %s", level)});
    } else {
        SetDescriptionLines(GetDescriptions());
    }
    // The countdown is bound on a change of state, with the end time read at that moment, and not
    // again on each frame.
    if (look.timer) {
        m_timer.Bind(this, m_data->GetEndTime(), "event_timer");
        if (Widget* timer = FindWidget("event_timer", true))
            timer->SetPosition(kTimerPosition);
        // The colour and shadow are set after Bind, on top of the ordinary countdown.
        if (_state == kStateEndingSoon) {
            m_timer.SetColour(kEndingSoonColour);
            m_timer.SetShadowOffset(Engine::Vec2(0.0f, 0.0f));
        }
    }
}

std::vector<Engine::String> EventWidget::GetDescriptions() const
{
    const Engine::String& type = m_data->GetEventType();
    const EventProperties* event = m_data->GetEventProperties();
    // The tower's mode is read at the time of the call and not from the event, so it is settled
    // here before the table is searched.
    if (type == "Challenge_Tower") {
        if (EventChallengeTowerProperties::IsHardMode())
            return {Engine::Localization::GetText("Complete all the Hard Levels"),
                    Engine::Localization::GetText("in one life for big rewards!")};
        return {Engine::Localization::GetText("Beat all five levels with one"),
                Engine::Localization::GetText("life for an awesome reward!")};
    }
    for (const Blurb& blurb : kBlurbs) {
        if (type != blurb.type)
            continue;
        // A themed row needs an event with exactly that theme. A summer "Collection_Mini" passes
        // over the Halloween row and gets the Treats text; one without an event passes over both
        // and gets the Eggs text.
        if (blurb.theme != nullptr && (event == nullptr || event->GetEventTheme() != blurb.theme))
            continue;
        if (blurb.line1 != 0)
            return {GetNumberedText(blurb.line1), GetNumberedText(blurb.line2)};
        return {Engine::Localization::GetText(blurb.text1), Engine::Localization::GetText(blurb.text2)};
    }
    // Types without a blurb of their own show their name's line only.
    return {};
}

void EventWidget::SetDescriptionLines(const std::vector<Engine::String>& _lines)
{
    const char* names[] = {"text_event_line01", "text_event_line02"};
    // A label without a line is hidden, so no text of an earlier state stays behind: the single
    // unlock line hides the second label, and an empty list hides both. Lines after the second are
    // ignored.
    for (size_t i = 0; i < 2; ++i) {
        auto* label = dynamic_cast<TextLabel*>(FindWidget(names[i], true));
        if (label == nullptr)
            continue;
        label->SetVisible(i < _lines.size());
        // The blurb keeps the layout's smaller font: two lines must fit the tile.
        if (i < _lines.size())
            label->SetText(_lines[i], false);
    }
}

uint32_t EventWidget::GetBackgroundTextureId() const
{
    if (m_data == nullptr)
        return 0;
    const Engine::String& type = m_data->GetEventType();
    for (const Background& background : kBackgrounds) {
        if (type == background.type)
            return background.texture;
    }
    const EventProperties* event = m_data->GetEventProperties();
    if (type == "Collection_Mini") {
        // The cast gives null for a missing event as well as for one of another class, and both
        // keep the layout's picture.
        const auto* collection = dynamic_cast<const EventCollectionProperties*>(event);
        return collection != nullptr ? collection->GetWidgetBackgroundImageId() : 0;
    }
    if (type == "Wanted_Pigs")
        return event != nullptr && event->GetEventTheme() == EventProperties::kThemePirates ? kPiratesWantedPigs
                                                                                              : kWantedPigs;
    if (type == "Challenge_Tower")
        return EventChallengeTowerProperties::IsHardMode() ? kHardTower : kNormalTower;
    // A local guest bird follows the local clock, whatever bird its event names. The test below
    // serves the remote kind, where the event itself holds the bird's id; without such an event
    // the id is 0, which selects the default picture.
    if (m_data->GetKind() == EventWidgetData::kLocalEvent && type == "Local_Guest_Bird")
        return GuestBirdBackground(int32_t(LocalBirdOfTheHour()));
    if (type == "Guest_Bird" || type == "Local_Guest_Bird") {
        const auto* guest = dynamic_cast<const EventGuestBirdProperties*>(event);
        return GuestBirdBackground(guest != nullptr ? guest->GetGuestBirdId() : 0);
    }
    return 0;
}

void EventWidget::SetupBackground()
{
    // Runs once, from Setup, so a tower mode or bird that changes later does not change the
    // picture of an existing tile.
    const uint32_t texture = GetBackgroundTextureId();
    if (texture == 0)
        return;
    if (auto* panel = dynamic_cast<Image*>(FindWidget("panel_event", true)))
        panel->SetTexture(texture, false);
}

bool EventWidget::Update()
{
    Refresh();
    return true;
}

void EventWidget::Refresh()
{
    Hud& hud = Hud::GetInstance();
    // One close per tile: without a window nothing holds the next frame back until the
    // screen has gone, and a second close would take the map's popup under it too.
    if (m_state == kStateOverKept && !m_closeRequested && hud.CanShowScreen() && m_data->IsEventGone()) {
        // The flag is set before the pop, and the return leaves the tile alone for the rest of
        // this frame.
        m_closeRequested = true;
        hud.PopScreen(true);
        return;
    }
    // The state comes first, so a countdown that has just been bound is updated in the same frame.
    // The states tested next must stay the same as those whose look shows the timer, or a visible
    // countdown would stand still.
    ChangeState(GetCurrentState());
    if (m_state == kStateNew || m_state == kStateRunning || m_state == kStateEndingSoon)
        m_timer.Update(0);
}

void EventWidget::OnViewPressed()
{
    Hud& hud = Hud::GetInstance();
    // A tap while the HUD cannot show a screen is dropped, not kept for later.
    if (!hud.CanShowScreen())
        return;
    // All remote events share the hub screen, whatever their type. Local events go on to the
    // choice by type below, and the season activity, which has no screen here, closes the current
    // one.
    switch (m_data->GetKind()) {
    case EventWidgetData::kInfiniteLevel: OpenFromTile<InfiniteLevelInfoScreen>(); return;
    case EventWidgetData::kRemoteEvent: OpenFromTile<EventHubScreen>(); return;
    case EventWidgetData::kLocalEvent: break;
    default: hud.PopScreen(true); return;
    }
    if (m_data->GetEventProperties() == nullptr) {
        Engine::LogError("EventWidget: a local event's tile without its event opens nothing");
        return;
    }
    // A local type that is not named here opens nothing and logs nothing, so a new local event
    // with its own screen needs a branch of its own.
    const Engine::String& type = m_data->GetEventType();
    if (type == "Local_Guest_Bird")
        OpenFromTileByName("GuestBirdInfoScreen", -1);
    else if (type == "Local_Win_Streak")
        OpenFromTileByName("WinStreakInfoScreen", -1);
    else if (type == "Local_Happy_Hour")
        OpenFromTileByName("HappyHourScreen", kHappyHourInfoPage);
}

} // namespace Kelvane::Fizzgrove
