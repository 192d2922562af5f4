/*
 * Drives one button on the map HUD, with its two texts and two images, from the state of
 * DailyChallengesSettings. The constructor binds the widgets, remembers where the layout put the
 * images and fills the art table; Refresh then turns the settings' answer into a display kind, a
 * title and that title's art, at once and again on each state change signal. Update works per
 * frame: it decides whether the button is visible and, for display kind 1, lets RefreshTexts write
 * the time left or the unlock level. The two paths meet in m_displayKind, which ApplyShownAnswer
 * sets and Update reads.
 */
#include "source/DailyChallenges/DailyChallengesHudSection.h"

#include "engine/Core/Platform.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kDailyTasks = "DAILY TASKS";
constexpr const char* kSummerTreats = "SUMMER TREATS";
constexpr uint32_t kSecondsPerDay = 86400;
constexpr uint32_t kSecondsPerHour = 3600;
constexpr uint32_t kSecondsPerMinute = 60;

using Record = DailyChallengesHudSection::ImageRecord;
using Assets = DailyChallengesHudSection::HudSectionAssets;

// An id of 0 makes a record that hides its image. The offset is horizontal and counts from the
// image's place in the layout, so -15 means 15 units to the left of it.
Record Art(uint32_t _id, float _offsetX = 0.0f, bool _keepSize = false)
{
    return Record{_id, _keepSize, Engine::Vec2(_offsetX, 0.0f)};
}

// Sits on the device's left edge, not the centred canvas's.
Engine::Node* ShiftedLeft(Engine::Node* _node)
{
    // The layout offset is divided by the scale to turn it into the node's own units: an offset of
    // 100 at scale 2 moves the node 50 to the left. A scale of 0 would divide by zero, so the node
    // then stays where it is. This runs before the HudSection base is constructed, which therefore
    // gets the node already shifted.
    const float width = float(Engine::GetScreenWidth());
    const float height = float(Engine::GetScreenHeight());
    const float scale = GUIScreen::LayoutScale(width, height);
    if (_node != nullptr && scale > 0.0f)
        _node->SetPositionX(HudSection::PositionOf(_node).x - GUIScreen::LayoutOffset(width, height).x / scale);
    return _node;
}

// Null when the button is missing, has no widget of that name, or has one of another type; users
// of the result check for null, so a layout may leave widgets out.
template <typename T>
T* Child(Button* _button, const char* _name)
{
    return _button != nullptr ? dynamic_cast<T*>(_button->FindWidget(_name)) : nullptr;
}

} // namespace

DailyChallengesHudSection::DailyChallengesHudSection(Engine::Node* _node, int32_t _anchor)
    : HudSection(ShiftedLeft(_node), _anchor)
{
    // No tap handler: the daily tasks open in the HUD's tab menu, which the game does not have yet.
    m_button = dynamic_cast<Button*>(Bind("button"));
    m_text = Child<TextLabel>(m_button, "text");
    m_time = Child<TextLabel>(m_button, "time");
    // Place has to record the layout's position and rect before the first Refresh, because Apply
    // moves the images and works from these records.
    m_icon = Place(Child<Image>(m_button, "image_icon"));
    m_banner = Place(Child<Image>(m_button, "image_banner"));
    // The keys must match the title constants letter for letter, since ApplyShownAnswer looks the
    // art up by the title it shows. An empty entry has id 0 in all its records, so the daily tasks
    // show neither icon nor banner.
    m_assets = {
        {kDailyTasks, {}},
        {"MOVIE MANIA", {Art(0), Art(0x8D814313), Art(0xE2FF26A6)}},
        {"OLYMPIGS!", {}},
        {kSummerTreats, {Art(0x0603C0EC), Art(0xE0B93F14), Art(0x9E7CB4F0)}},
        {"ZEPHRA", {Art(0x581CC80E), Art(0xD9049BB7, -15.0f), Art(0x0286CA9B)}},
        {"LINDRA", {Art(0), Art(0xA528B1F7), Art(0x4CDBCDAF, 0.0f, true)}},
        {"TAMMEL", {Art(0xEBA20C77), Art(0xC3C8618D), Art(0x078024F2)}},
        {"HALLOWEEN KARRO", {Art(0), Art(0x595907E4), Art(0)}},
        {"PIMO", {Art(0xFC328D7A), Art(0x15CEA3B2), Art(0xDDB4D62F)}},
        {"ORCHEL", {Art(0xFC28AB08), Art(0xFEDF9037), Art(0xCAAC4321)}},
        {"SKEENS", {Art(0x8502BEC7), Art(0x0B7D99BC), Art(0xBD662EA2)}},
    };
    // Comes after the art table and the placed images are filled, as it uses both.
    Refresh();
    if (DailyChallengesSettings* settings = DailyChallengesSettings::Find())
        settings->m_stateChanged.Connect({this, &DailyChallengesHudSection::Refresh});
}

DailyChallengesHudSection::~DailyChallengesHudSection() = default;

// A missing image gives a record with a null pointer, which Apply skips.
DailyChallengesHudSection::Placed DailyChallengesHudSection::Place(Image* _image)
{
    Placed placed;
    placed.image = _image;
    if (_image == nullptr)
        return placed;
    if (const Engine::NodeTransform* transform = _image->GetTransform())
        placed.position = transform->GetPosition();
    placed.rect = _image->GetContentRect();
    return placed;
}

// Starts from the stored layout position, not the current one, so repeated refreshes do not add
// up: an offset of -15 stays 15 units left however often it is applied.
void DailyChallengesHudSection::Apply(const ImageRecord& _record, const Placed& _placed)
{
    Image* image = _placed.image;
    if (image == nullptr)
        return;
    if (_record.assetId == 0) {
        image->SetVisible(false);
        // A hidden image also gives up its art for the placeholder texture and returns to its
        // layout position, so nothing of the previous title remains on it.
        image->SetTexture(kHiddenTexture, false);
        image->SetPosition(_placed.position);
        return;
    }
    image->SetVisible(true);
    image->SetTexture(_record.assetId, true);
    image->SetPosition(_placed.position + Engine::Vec3(_record.offset.x, _record.offset.y, 0.0f));
    // Done after the texture is set, so that the layout's rect has the last word on the size.
    if (_record.keepSize)
        image->SetRect(_placed.rect);
}

// Without settings the answer is 0, which keeps the current display kind.
void DailyChallengesHudSection::Refresh()
{
    const DailyChallengesSettings* settings = DailyChallengesSettings::Find();
    ApplyShownAnswer(settings != nullptr ? settings->IsSpecialChallengeShown() : 0);
}

void DailyChallengesHudSection::ApplyShownAnswer(int32_t _answer)
{
    // An answer of 0 leaves the kind alone, yet the title and art below are still applied. The
    // constructor relies on this: with kind 0 and no answer it shows the daily tasks title. It
    // also puts the title back where RefreshTexts had written the unlock text.
    if (_answer != 0)
        m_displayKind = _answer == DailyChallengesSettings::eChallengeKind_SummerTreats ? 1 : 0;
    const char* title = m_displayKind == 1 ? kSummerTreats : kDailyTasks;
    if (m_text != nullptr)
        m_text->SetText(title, false);
    const auto assets = m_assets.find(title);
    if (assets == m_assets.end())
        return;
    Apply(assets->second.icon, m_icon);
    Apply(assets->second.banner, m_banner);
}

Engine::String DailyChallengesHudSection::TimeLeftText(uint32_t _seconds)
{
    const uint32_t days = _seconds / kSecondsPerDay;
    // Each unit is taken from the remainder of the larger one and rounded down: 90000 seconds are
    // 1 day and 1 hour, and as days come first the text says 1 day. 7199 seconds give 1 hour, 59
    // give 59 seconds.
    const uint32_t hours = _seconds % kSecondsPerDay / kSecondsPerHour;
    const uint32_t minutes = _seconds % kSecondsPerHour / kSecondsPerMinute;
    uint32_t count = _seconds % kSecondsPerMinute;
    const char* unit = "Seconds Left!";
    if (days != 0) {
        count = days;
        unit = "Days Left!";
    } else if (hours != 0) {
        count = hours;
        unit = "Hours Left!";
    } else if (minutes != 0) {
        count = minutes;
        unit = "Minutes Left!";
    }
    return Engine::String(std::to_string(count).c_str()) + " " + Engine::Localization::GetText(unit);
}

void DailyChallengesHudSection::RefreshTexts()
{
    DailyChallengesSettings* settings = DailyChallengesSettings::Find();
    if (settings == nullptr || m_button == nullptr)
        return;
    const uint32_t secondsLeft = settings->GetSpecialSecondsLeft();
    // At zero no text is written. The settings are asked to move on to their next state, but not
    // before the HUD can show a screen; until then each update tries again.
    if (secondsLeft == 0) {
        if (Hud::GetInstance().CanShowScreen())
            settings->UpdateState();
        return;
    }
    switch (settings->GetState()) {
    case DailyChallengesSettings::eState_SpecialLocked:
        // The touch flag doubles as a marker that the locked texts are already written, so they
        // are set once on entering this state and not on every frame. The open state enables touch
        // again, which rearms it.
        if (!m_button->IsTouchEnabled())
            return;
        m_button->SetTouchEnabled(false);
        if (m_time != nullptr)
            m_time->SetText(Engine::Localization::GetText("Level") + " "
                                + Engine::String(std::to_string(settings->GetUnlockLevel()).c_str()),
                            false);
        if (m_text != nullptr)
            m_text->SetText(Engine::Localization::GetText("UNLOCKS"), false);
        return;
    case DailyChallengesSettings::eState_SpecialOpen:
        // The time is rewritten on every update because it counts down.
        m_button->SetTouchEnabled(true);
        if (m_time != nullptr)
            m_time->SetText(TimeLeftText(secondsLeft), false);
        return;
    default:
        return;
    }
}

void DailyChallengesHudSection::Update(float _dtMs)
{
    HudSection::Update(_dtMs);
    if (IsParked() || m_button == nullptr)
        return;
    const DailyChallengesSettings* settings = DailyChallengesSettings::Find();
    // Missing settings count as the off state.
    const int32_t state = settings != nullptr ? settings->GetState() : DailyChallengesSettings::eState_Off;
    // A range test, so it depends on the numeric order of the states from eState_Open to
    // eState_SpecialLocked; a state added between them would show the button too.
    if (state < DailyChallengesSettings::eState_Open || state > DailyChallengesSettings::eState_SpecialLocked) {
        m_button->SetVisible(false);
        return;
    }
    m_button->SetVisible(true);
    // Display kind 0 hides the button again, so the daily tasks title is set but not seen here.
    if (m_displayKind == 1)
        RefreshTexts();
    else
        m_button->SetVisible(false);
}

} // namespace Kelvane::Fizzgrove
