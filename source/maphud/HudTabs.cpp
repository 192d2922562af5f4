// The HUD's tab side: the four tab buttons with their badges and wobbling icons, the
// tab menu they open, and the lives block's frame.
#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Support/ZendeskSupportService.h"
#include "engine/Animation/ValueDrivers.h"
#include "engine/Animation/ValueGenerator.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/HudTabLayout.h"
#include "source/maphud/LiveshudSection.h"
#include "source/state/ConnectionManager.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// A count of 50 still reads "50"; 51 and above read "50+".
constexpr int32_t kBadgeCap = 50;
// The wobble: 0 to 20 degrees, one swing every 333 ms, bursts of 1000 ms, 2000 ms rests.
constexpr float kWobbleDegrees = 20.0f;
// A burst of 1000 ms moves the phase by 3, so it holds three swings before the rest.
constexpr float kWobblePhasePerMs = 0.003f;
constexpr float kWobbleBurstMs = 1000.0f;
constexpr float kWobbleRestMs = 2000.0f;

// The activities icon and the tab's background per event type. The events whose art comes
// from their own data (collections, guest birds, wanted pigs, the tower) show their type's own.
struct ActivitiesArt {
    // Compared as text with the event type handed to GetActivitiesArt.
    const char* type;
    // Texture ids: icon goes to the tab button's "icon_event" image and tab to its "tab_event"
    // image.
    uint32_t icon;
    uint32_t tab;
};
// Searched from the top for an exact match, so each type needs just one row. "no_event" has a row
// of its own because UpdateTabBadges passes that type when there is no s_tabs to ask.
constexpr ActivitiesArt kActivitiesArt[] = {
    {"no_event", 0xCD488D27, 0xA0FBB5D2},          {"Super_Fireball", 0x0F033B2C, 0xA845A628},
    {"Super_Rainbow", 0x4EDE3C7F, 0xA845A628},     {"Collection_Mini", 0x5A0C0A11, 0xC27FAFC3},
    {"Unlimited_Lives_Mini", 0x39DA6E4F, 0xC27FAFC3}, {"Guest_Bird", 0x5A0C0A12, 0x18C82765},
    {"Local_Win_Streak", 0x30E7F076, 0xA845A628},  {"Level_Blast", 0x0DFE0CD8, 0xC27FAFC3},
    {"Wanted_Pigs", 0x2B9B72B8, 0xC27FAFC3},       {"Challenge_Tower", 0xA90777AA, 0x7231ABB5},
    {"Local_Happy_Hour", 0xD3C73540, 0x7231ABB5},
};

// Pads on the left only: 7 gives "07", 42 gives "42", and a value of three digits keeps them all.
std::string TwoDigits(uint32_t _value)
{
    return (_value < 10 ? "0" : "") + std::to_string(_value);
}

} // namespace

Engine::String Hud::FormatBadgeCount(int32_t _count)
{
    return _count > kBadgeCap ? Engine::String::FromInt(kBadgeCap) + "+" : Engine::String::FromInt(_count);
}

// Shows the three largest useful units. With a day or more left these are days, hours and minutes:
// 93784 seconds give "01:02:03" and the 4 seconds are dropped. Below a day they are hours, minutes
// and seconds: 7384 seconds give "02:03:04".
Engine::String Hud::FormatSaleTime(uint32_t _seconds)
{
    const uint32_t days = _seconds / 86400;
    const uint32_t hours = _seconds / 3600 % 24;
    const uint32_t minutes = _seconds / 60 % 60;
    const std::string text = days > 0 ? TwoDigits(days) + ":" + TwoDigits(hours) + ":" + TwoDigits(minutes)
                                      : TwoDigits(hours) + ":" + TwoDigits(minutes) + ":" + TwoDigits(_seconds % 60);
    return Engine::String(text.c_str());
}

// Hangs a rotator under the icon and the value that drives it under the rotator. The value starts
// in kValueFrom with m_from at 0, so nothing swings until SetWobbling picks kValuePulse. The
// caller gets a plain pointer for switching modes; it drops the pointer without deleting it. A
// layout without the icon gives null, which SetWobbling accepts.
Engine::ValueF32* Hud::AttachWobble(Engine::Node* _icon)
{
    if (_icon == nullptr)
        return nullptr;
    auto* rotator = new Engine::NodeRotator();
    auto* wobble = new Engine::ValueF32();
    wobble->m_mode = Engine::kValueFrom;
    wobble->m_rate = kWobblePhasePerMs;
    wobble->m_from = 0.0f;
    wobble->m_to = kWobbleDegrees;
    wobble->m_pulse.activeDuration = kWobbleBurstMs;
    wobble->m_pulse.pauseDuration = kWobbleRestMs;
    rotator->AddChild(wobble);
    _icon->AddChild(rotator);
    return wobble;
}

// Off returns the value to kValueFrom, the mode AttachWobble leaves it in.
void Hud::SetWobbling(Engine::ValueF32* _wobble, bool _on)
{
    if (_wobble != nullptr)
        _wobble->m_mode = _on ? Engine::kValuePulse : Engine::kValueFrom;
}

// The button, its badge picture and its text may each be missing from a layout, so each is tested
// here and callers pass m_tabButtons entries unchecked. A hidden badge keeps its old text, since
// the text is written only when it shows.
void Hud::SetBadge(Button* _button, bool _visible, const Engine::String& _text)
{
    if (_button == nullptr)
        return;
    if (Widget* badge = _button->GetWidget("image_badge"))
        badge->SetVisible(_visible);
    if (TextLabel* text = _button->GetTextLabel("text_badge_text")) {
        text->SetVisible(_visible);
        if (_visible)
            text->SetText(_text, false);
    }
}

// Needs both the device's connectivity service and the game's own connection to report connected.
// A missing service counts as offline.
bool Hud::CanShowMessagesBadge()
{
    const auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    return connectivity != nullptr && connectivity->IsConnected() && ConnectionManager::GetInstance().IsConnected();
}

// Returns -1 when the support service is missing or disabled. UpdateTabBadges shows the badge only
// above 0, so -1 and 0 both hide it.
int32_t Hud::GetSupportBadgeCount()
{
    const auto* helpDesk =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ZendeskSupportService>();
    return helpDesk != nullptr && helpDesk->IsEnabled() ? helpDesk->GetUpdatedRequestCount() : -1;
}

// Writes both ids on a match. On an unknown type it returns false and leaves them as they were, so
// callers must test the result before using them.
bool Hud::GetActivitiesArt(const Engine::String& _type, uint32_t& _icon, uint32_t& _tab)
{
    for (const ActivitiesArt& art : kActivitiesArt) {
        if (_type == art.type) {
            _icon = art.icon;
            _tab = art.tab;
            return true;
        }
    }
    return false;
}

// Called on every badge update, so it compares with the last type first and sets textures only
// when the type changes.
void Hud::UpdateActivitiesTabIcon(const Engine::String& _type)
{
    if (_type == m_ActivitiesTabEvent || m_tabButtons[2] == nullptr)
        return;
    // Stored before the lookup: an unknown type is searched for once, not on every update, and the
    // art already on the button stays.
    m_ActivitiesTabEvent = _type;
    uint32_t icon = 0;
    uint32_t tab = 0;
    if (!GetActivitiesArt(_type, icon, tab))
        return;
    if (auto* image = dynamic_cast<Image*>(m_tabButtons[2]->FindWidget("icon_event", true)))
        image->SetTexture(icon, false);
    if (auto* image = dynamic_cast<Image*>(m_tabButtons[2]->FindWidget("tab_event", true)))
        image->SetTexture(tab, false);
}

// Fills m_tabButtons in the order of kTabButtonNames; the rest of the code relies on those
// positions (0 messages, 1 challenges, 2 activities, 3 settings). A name that is missing or is not
// a Button leaves null in its place, so the others keep their index.
void Hud::BindTabButtons()
{
    for (size_t i = 0; i < m_tabButtons.size(); ++i) {
        m_tabButtons[i] = dynamic_cast<Button*>(FindInLayout(kTabButtonNames[i]));
        if (m_tabButtons[i] != nullptr) {
            m_tabButtons[i]->m_clickSignal.Connect({this, &Hud::OnTabButtonClicked});
            // Badges start hidden; UpdateTabBadges shows them once it has counts.
            SetBadge(m_tabButtons[i], false, Engine::String::Empty);
        }
    }
    m_EnvelopeWobble = m_tabButtons[0] != nullptr ? AttachWobble(m_tabButtons[0]->FindDescendant("envelope")) : nullptr;
    m_TrophyWobble = m_tabButtons[1] != nullptr ? AttachWobble(m_tabButtons[1]->FindDescendant("trophy")) : nullptr;
    // At zero, the first UpdateTabBadges recounts the challenges at once instead of waiting a full
    // interval.
    m_ChallengesTimer = 0.0f;
    m_ActivitiesTabEvent = Engine::String::Empty;
    m_LivesSection = std::make_unique<LiveshudSection>();
    m_LivesSection->Bind(FindInLayout("top_of_hud"));
    // The first update picks the block's mode: the lives the layout load writes then show.
    m_LivesSection->Update(0);
}

// Must run while the layout's buttons still exist, because disconnecting reaches into them. The
// wobble values belong to the icons' node trees, so their pointers are only cleared.
void Hud::UnbindTabButtons()
{
    for (Button*& button : m_tabButtons) {
        if (button != nullptr)
            button->m_clickSignal.Disconnect({this, &Hud::OnTabButtonClicked});
        button = nullptr;
    }
    m_EnvelopeWobble = nullptr;
    m_TrophyWobble = nullptr;
    m_LivesSection.reset();
}

// The clicked button's name doubles as the name of the tab to open.
void Hud::OnTabButtonClicked(const Engine::String& _button)
{
    if (CanShowScreen())
        ShowTabMenu(_button);
}

void Hud::SetTabButtonsVisible(bool _visible)
{
    for (Button* button : m_tabButtons) {
        if (button != nullptr)
            button->SetVisible(_visible);
    }
}

// Hides the HUD's own tab buttons while the menu is open, as the menu carries its own, and brings
// them back on closing. Both callbacks capture this HUD by plain pointer, so it must still exist
// when the menu calls them.
void Hud::ShowTabMenu(const Engine::String& _tab)
{
    auto* menu = ShowPopup<HudTabLayout>(0, false, true, true, true);
    if (menu == nullptr)
        return;
    menu->SetOnOpened([this] { SetTabButtonsVisible(false); });
    menu->SetOnClosed([this] { SetTabButtonsVisible(true); });
    menu->SetInitialTab(_tab);
}

void Hud::UpdateTabBadges(uint32_t _frameTime)
{
    // Off the map screen the messages badge and its wobble keep their last state.
    if (m_currentScreenId == kMapScreenId) {
        const int32_t messages = GetShownMessageCount();
        const bool show = messages > 0 && CanShowMessagesBadge();
        SetBadge(m_tabButtons[0], show, FormatBadgeCount(messages));
        SetWobbling(m_EnvelopeWobble, show);
    }
    // Counts down in milliseconds, so claimable quests are recounted once per
    // kChallengesRecountMs, not on every update. The timer is set back to the full interval,
    // without carrying over the overshoot of a long frame.
    m_ChallengesTimer -= float(_frameTime);
    if (m_ChallengesTimer <= 0.0f) {
        m_ChallengesTimer = kChallengesRecountMs;
        const int32_t claimable = GetClaimableQuestCount();
        SetBadge(m_tabButtons[1], claimable > 0, FormatBadgeCount(claimable));
        SetWobbling(m_TrophyWobble, claimable > 0);
    }
    // The daily and support counts are read on every call and shown in full, without the "50+"
    // cap.
    const int32_t daily = CountUnclaimedDailyChallenges();
    SetBadge(m_tabButtons[2], daily > 0, Engine::String::FromInt(daily));
    const int32_t support = GetSupportBadgeCount();
    SetBadge(m_tabButtons[3], support > 0, Engine::String::FromInt(support));
    UpdateActivitiesTabIcon(s_tabs != nullptr ? s_tabs->GetActivitiesEventType() : Engine::String("no_event"));
}

} // namespace Kelvane::Fizzgrove
