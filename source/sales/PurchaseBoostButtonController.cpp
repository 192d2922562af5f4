/*
 * Drives one boost button: its icon, count badges, touch state, grey fade and wobble. The
 * constructor finds the pieces in the button's face, moves the badges out to the button's parent,
 * then applies the count and builds the wobble nodes once. SetActive sets the touch state and the
 * fade's target, and Update carries the fade to the icon frame by frame. The wobble is started and
 * stopped by attaching its holder node to the icon and detaching it, so the nodes are reused. A
 * face without an icon is tolerated, and the icon steps are then skipped.
 */
#include "source/sales/PurchaseBoostButtonController.h"

#include "engine/Animation/ValueDrivers.h"
#include "engine/Animation/ValueGenerator.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// A fully greyed icon keeps 255 - 128 of each channel.
constexpr float kDimmedGreyDrop = 128.0f;
// The wobble squashes the icon to (1.1, 0.9) of its scale and back, in bursts.
constexpr float kWobbleStretchX = 1.1f;
constexpr float kWobbleStretchY = 0.9f;
constexpr float kWobblePhasePerMs = 0.0025f;
constexpr float kWobbleBurstMs = 1500.0f;
// How much of the display scale beyond 1 the badges' spread follows.
constexpr float kBadgeSpreadShare = 0.35f;
constexpr uint32_t kLockedIcon = 0x39D772C6;

uint32_t BoostIcon(int32_t _powerUpId)
{
    switch (_powerUpId) {
    case 5: return 0x9BB1E2FF; // colour crush
    case 6: return 0x2A5BA01C; // fireball
    case 7: return 0x8811099C; // rainbow
    case 8: return 0xF0E56036; // Talonar Eye
    default: return 0;
    }
}

// A node's place in its parent; (0, 0) for one never placed.
Engine::Vec2 LocalPosition(const Engine::Node* _node)
{
    const Engine::NodeTransform* transform = _node->GetTransform();
    if (transform == nullptr)
        return Engine::Vec2(0.0f, 0.0f);
    const Engine::Vec3 at = transform->GetPosition();
    return Engine::Vec2(at.x, at.y);
}

void SetShown(Engine::Node* _node, bool _visible)
{
    if (_node != nullptr)
        _node->SetVisible(_visible);
}

} // namespace

PurchaseBoostButtonController::PurchaseBoostButtonController(Button* _button, int32_t _powerUpId, uint32_t _count,
                                                             bool _enabled, float _scale)
    : m_button(_button), m_powerUpId(_powerUpId), m_scale(_scale), m_isEnabled(_enabled)
{
    if (Widget* icon = m_button->GetWidget("icon"); Engine::IsInstanceOf<Image>(icon))
        m_icon = static_cast<Image*>(icon);
    if (m_icon) {
        m_icon->SetScale(m_scale);
        const Engine::Rect region = m_icon->GetContentRect();
        const Engine::Vec2 half((region.maxX - region.minX) / 2.0f, (region.maxY - region.minY) / 2.0f);
        const Engine::Vec2 at = LocalPosition(m_button);
        // The base is the button's position less half the icon's size, in the parent's
        // coordinates. At scale 1.2 the factor is 0.2 * 0.35 + 1 = 1.07, so the badges move
        // outwards less than the icon grows.
        TakeBadgesBesideButton(Engine::Vec2(at.x - half.x, at.y - half.y), (m_scale - 1.0f) * kBadgeSpreadShare + 1.0f);
        // An id without an icon of its own gets the locked icon too, as BoostIcon returns 0 for
        // it.
        m_icon->SetTexture(m_isEnabled && BoostIcon(_powerUpId) != 0 ? BoostIcon(_powerUpId) : kLockedIcon, false);
    } else {
        Engine::LogError(("HUD boost button \"" + std::string(m_button->GetName().CStr())
                          + "\" has no \"icon\" in its face; it shows no count and does not wobble")
                             .c_str());
    }
    // Comes after the badges were taken, because SetCount sets the text and visibility through the
    // members filled there.
    SetCount(int32_t(_count));
    m_active = m_isEnabled;
    m_button->SetTouchEnabled(m_active);
    // Runs even without an icon, since SetWobbleImmediately uses m_wobble unchecked.
    BuildWobble();
}

PurchaseBoostButtonController::~PurchaseBoostButtonController()
{
    // The icon belongs to the layout and can outlive this controller, so the wobble must not stay
    // attached to it.
    StopWobble();
}

void PurchaseBoostButtonController::TakeBadgesBesideButton(const Engine::Vec2& _base, float _factor)
{
    Dialog* face = m_button->GetFace();
    Engine::Node* parent = m_button->GetParent();
    if (face == nullptr || parent == nullptr)
        return;
    // Callers store the piece in its shared pointer member before calling this; that reference
    // keeps the piece alive between leaving the face and joining the parent.
    const auto place = [&](Widget* _piece, const Engine::Vec2& _local) {
        _piece->SetPosition(Engine::Vec2(_base.x + _local.x * _factor, _base.y + _local.y * _factor));
        _piece->SetScale(m_scale);
        face->RemoveWidget(_piece->GetName());
        parent->AddChild(_piece);
    };
    for (const auto& [name, slot] : {std::pair{"plus", &m_plus}, std::pair{"text_icon", &m_textIcon}}) {
        if (Widget* piece = face->FindWidget(name); Engine::IsInstanceOf<Image>(piece)) {
            *slot = static_cast<Image*>(piece);
            place(piece, LocalPosition(piece));
        }
    }
    if (TextLabel* label = m_button->GetTextLabel("text")) {
        m_countLabel = label;
        // A label is placed by its anchor, where the images use their transform.
        place(label, label->GetAnchor());
    }
}

// Also the one place that decides which badges show: count 3 shows the number and its backing
// icon, count 0 the plus, and a locked or unavailable boost none of them.
void PurchaseBoostButtonController::SetCount(int32_t _count)
{
    m_count = uint32_t(std::max(_count, 0));
    if (m_countLabel)
        m_countLabel->SetText(Engine::String::FromInt(int32_t(m_count)), false);
    const bool badges = m_isEnabled && m_isAvailable;
    SetShown(m_countLabel.Get(), badges && m_count > 0);
    SetShown(m_textIcon.Get(), badges && m_count > 0);
    SetShown(m_plus.Get(), badges && m_count == 0);
}

void PurchaseBoostButtonController::SetAvailable(bool _available)
{
    m_isAvailable = _available;
    // The count is unchanged; the call is made to work out the badges' visibility again.
    SetCount(m_count);
}

void PurchaseBoostButtonController::SetActive(bool _active)
{
    const bool was = m_active;
    // A locked boost ends up false whatever is asked, so it sees no change below and never fades
    // or wobbles.
    m_active = _active && m_isEnabled;
    m_button->SetTouchEnabled(m_active);
    if (m_active == was)
        return;
    m_isDimming = true;
    // Only the target changes, not the current value, so a switch halfway through a fade turns it
    // round from the grey reached instead of jumping.
    m_dim.target = m_active ? 0.0f : 1.0f;
    m_dim.finished = false;
    m_active ? StartWobble() : StopWobble();
}

void PurchaseBoostButtonController::Update(float _dtMs)
{
    if (!m_isEnabled || !m_isDimming)
        return;
    m_dim.Update(_dtMs);
    if (m_icon) {
        // Halfway, 0.5 * 128 = 64 is taken off and each channel is 191; fully dimmed it is 127.
        const auto grey = uint8_t(255 - int32_t(std::floor(m_dim.current * kDimmedGreyDrop)));
        m_icon->GetDrawer()->SetColour(Engine::Colour(grey, grey, grey, uint8_t(255)));
    }
    // Tested after the colour was applied, so the final value of the fade still reaches the icon.
    m_isDimming = !m_dim.finished;
}

void PurchaseBoostButtonController::BuildWobble()
{
    m_wobbleHolder = new Engine::NodeScalerVec();
    m_wobble = new Engine::ValueVec3();
    m_wobble->m_mode = Engine::kValuePulse;
    m_wobble->m_rate = kWobblePhasePerMs;
    m_wobble->m_from = Engine::Vec3(m_scale, m_scale, m_scale);
    // At scale 1.2 the icon stretches to 1.32 by 1.08 and returns to 1.2. The button's scale is
    // part of both ends because the wobble sets the icon's whole scale.
    m_wobble->m_to = Engine::Vec3(kWobbleStretchX * m_scale, kWobbleStretchY * m_scale, m_scale);
    m_wobble->m_pulse.activeDuration = kWobbleBurstMs;
    m_wobble->m_pulse.pauseDuration = WobbleRest();
    m_wobbleHolder->AddChild(m_wobble.Get());
}

float PurchaseBoostButtonController::WobbleRest() const
{
    // The cosmetic stream: a wobble must not move the level's own draws.
    return m_wobbleAtOnce ? 0.0f : float(kWobbleRestMs + Engine::CosmeticRandomRange(0, kWobbleRestSpreadMs));
}

void PurchaseBoostButtonController::StartWobble()
{
    // Without an icon m_isWobbling stays false, which lets StopWobble use m_icon unchecked.
    if (m_isWobbling || !m_icon)
        return;
    m_wobble->Reset();
    // A new rest is drawn at each start, so buttons that become usable together do not wobble in
    // step.
    m_wobble->m_pulse.pauseDuration = WobbleRest();
    m_icon->AddChildFirst(m_wobbleHolder.Get());
    m_isWobbling = true;
}

void PurchaseBoostButtonController::StopWobble()
{
    if (!m_isWobbling)
        return;
    m_wobbleHolder->RemoveFromParent();
    // The wobble may be cut off in the middle of a squash, so the resting scale is put back by
    // hand.
    m_icon->SetScale(m_scale);
    m_isWobbling = false;
}

void PurchaseBoostButtonController::SetWobbleImmediately(bool _atOnce)
{
    if (_atOnce == m_wobbleAtOnce)
        return;
    m_wobbleAtOnce = _atOnce;
    // Changes the rest without a Reset, so a wobble already attached is not restarted.
    m_wobble->m_pulse.pauseDuration = WobbleRest();
}

} // namespace Kelvane::Fizzgrove
