/*
 * Draws a bar whose fill is shortened and cropped by the same fraction, and a variant with bobbing
 * prize pegs. UpdateFill moves the shown fraction, and Redraw turns it into the crop, the fill's
 * rectangle and the positions of fill and sparkles. The tiered bar runs that same step first and
 * then advances each peg's own timer, which alone decides where in its bob the peg stands.
 */
#include "source/game/hud/ProgressBar.h"

#include "engine/Animation/ValueGenerator.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Drawers/UVCropper.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace Kelvane::Fizzgrove {

using Engine::Rect;
using Engine::Vec2;
using Engine::Vec3;

namespace {

// Small fills stand up to this many pixels right of the bar's left edge so the
// end cap does not vanish under the frame.
constexpr float kSmallFillInset = 3.0f;

// Crop values by number: the first pair is the left/top inset, the second the
// right/bottom one; values 1 and 4 are the ones the bar writes.
enum eCrop : int32_t { kCropRight = 0, kCropTop = 1, kCropLeft = 2, kCropBottom = 3 };

Rect Union(const Rect& _a, const Rect& _b)
{
    return Rect{std::min(_a.minX, _b.minX), std::min(_a.minY, _b.minY), std::max(_a.maxX, _b.maxX),
                std::max(_a.maxY, _b.maxY)};
}

Engine::ValueF32* MakeCropValue()
{
    auto* value = new Engine::ValueF32();
    value->m_current = 0.01f;
    value->m_to = 100.0f;
    value->m_from = 0.0f;
    return value;
}

} // namespace

ProgressBar::ProgressBar(Engine::TextureDrawer* _fill, Engine::Node* _frame) : m_frame(_frame), m_fill(_fill)
{
    if (m_frame)
        AddChild(m_frame);
    AddChild(m_fill);
    // The full size must be read before the first Redraw, which overwrites the fill's rectangle
    // with the shortened one.
    const Rect quad = m_fill->GetRect();
    m_size = Vec2(quad.maxX - quad.minX, quad.maxY - quad.minY);

    m_sparkles = CreateFairyEffect(ParticleEffectLibrary::GetInstance(), Vec2(0.0f, 0.0f), kSparkleTexture);
    m_sparkles->m_emitting = false;
    AddChild(m_sparkles);

    for (auto& crop : m_crop)
        crop = MakeCropValue();
    Engine::UVCropper::Attach(m_fill, m_crop[kCropLeft].Get(), m_crop[kCropTop].Get(), m_crop[kCropRight].Get(),
                              m_crop[kCropBottom].Get());
    // Comes last because it uses the size, the sparkles and the crop values set up above. The
    // shown fraction is still 0, so the bar starts empty.
    Redraw();
}

ProgressBar::~ProgressBar() = default;

void ProgressBar::UpdateFill(uint32_t _dt)
{
    if (m_animate && m_current != m_target) {
        m_sparkles->m_emitting = true;
        m_sparkles->m_emitTimeLeft = -1;
        const float step = float(_dt) * m_speed / kFullBarMs;
        // The min and max land exactly on the target, which lets the test for equality above end
        // the movement. At speed 5 a 20 ms frame moves the bar by 20 x 5 / 10000 = 0.01.
        m_current = m_current < m_target ? std::min(m_target, m_current + step) : std::max(m_target, m_current - step);
        Redraw();
        // The frame that arrives still leaves the sparkles emitting; the next call puts them into
        // their idle state.
        return;
    }
    m_sparkles->m_emitting = m_sparklesWhenIdle;
    m_sparkles->m_emitTimeLeft = -1;
}

void ProgressBar::SnapToTarget()
{
    m_current = m_target;
    Redraw();
}

// Redraw writes just one of these two, chosen by how the picture lies in the atlas, and the other
// keeps its starting 0, so the sum is the crop in either case.
float ProgressBar::GetCrop() const
{
    return m_crop[kCropRight]->m_from + m_crop[kCropBottom]->m_from;
}

bool ProgressBar::IsFillTurned()
{
    Engine::TextureRegion* region = m_fill->GetRegion();
    return region && region->m_rotated;
}

float ProgressBar::FillLength()
{
    Engine::TextureRegion* region = m_fill->GetRegion();
    Engine::Texture* texture = region ? region->GetTexture() : nullptr;
    if (!texture)
        return 0.0f;
    // A picture stored turned has the bar's length running down the atlas, so its height is
    // measured instead of its width.
    if (region->m_rotated)
        return float((region->GetTexelBottom() - region->m_y) << texture->GetUVShiftY());
    return float((region->GetTexelRight() - region->m_x) << texture->GetUVShiftX());
}

void ProgressBar::Redraw()
{
    // A target outside 0..1 would flip the fill inside out.
    const float f = std::clamp(m_current, 0.0f, 1.0f);
    const float width = m_size.x;
    const float length = FillLength();
    // Cuts off the part not shown: a length of 400 at a fraction of 0.25 gives a crop of 300.
    m_crop[IsFillTurned() ? kCropBottom : kCropRight]->m_from = length - length * f;
    // Shown at once, not only from the cropper's next update.
    m_fill->SetUVInsetMax(Vec2(m_crop[kCropRight]->m_from, m_crop[kCropBottom]->m_from));
    m_fill->UpdateUVs(true);

    m_fill->SetRect(CentredRect(width * f, m_size.y));
    // Keeps the left end in place while the centred rectangle shrinks. With a width of 200 and f =
    // 0.25 the fill is 50 wide and x = -75 + 2.25 = -72.75, so it spans -97.75 to -47.75, and the
    // sparkles sit at -47.75. At f = 1 the inset is gone and x is 0.
    const float x = -(width * 0.5f - width * f * 0.5f) + (1.0f - f) * kSmallFillInset;
    m_fill->SetPosition(Vec2(x, 0.0f));
    m_sparkles->SetPosition(Vec2(width * f * 0.5f + x, 0.0f));
}

TieredProgressBar::TieredProgressBar(Engine::TextureDrawer* _fill, Engine::Node* _frame)
    : ProgressBar(_fill, _frame)
{
    Rect bounds = CentredRect(GetSize().x, GetSize().y);
    // A frame that is no ColouredQuad has no rectangle to add, so the fill's size stands alone.
    if (Engine::IsInstanceOf<Engine::ColouredQuad>(_frame))
        bounds = Union(bounds, static_cast<Engine::ColouredQuad*>(_frame)->GetRect());
    m_width = int32_t(bounds.maxX - bounds.minX);
    m_height = int32_t(bounds.maxY - bounds.minY);
}

void TieredProgressBar::UpdateFill(uint32_t _dt)
{
    ProgressBar::UpdateFill(_dt);
    for (PegMilestone& milestone : m_milestones) {
        BobStep(milestone, float(_dt));
        // A peg whose period has just ended restarts in the same call, from 0. With m_repeat off,
        // each peg finishes its period and then stays at rest.
        if (!milestone.active && m_repeat) {
            milestone.timer = 0.0f;
            milestone.active = true;
        }
    }
}

void TieredProgressBar::BobStep(PegMilestone& _milestone, float _dt)
{
    if (!_milestone.active)
        return;
    _milestone.timer += _dt * kBobUnitsPerMs;
    const float timer = _milestone.timer;
    if (timer < 0.0f)
        return; // not started: the peg stays where it is
    if (timer < kBobLength) {
        // Shifting the sine by 90 degrees makes the bob start and end at rest with no jump: timer
        // 0 gives a lift of 0, 90 gives 4, 180 the full 8 and 360 again 0. The lift is negative
        // because up is towards smaller y.
        const float s = std::sin((timer - 90.0f) * std::numbers::pi_v<float> / 180.0f);
        _milestone.peg->SetPosition(
            Vec3(_milestone.rest.x, _milestone.rest.y + (s + 1.0f) * 0.5f * -kBobHeight, _milestone.rest.z));
        return;
    }
    // From 360 to 500 units the peg waits at rest, which is 700 ms of the 2500 ms period.
    _milestone.peg->SetPosition(_milestone.rest);
    if (timer >= kBobPeriod)
        _milestone.active = false;
}

void TieredProgressBar::AddPeg(Button* _peg, const RewardTier& _tier, bool _reached, int32_t _maximum)
{
    _peg->SetActive(false);
    if (TextLabel* amount = _peg->GetTextLabel("reward_amount")) {
        // A type the reward table does not know still shows its amount.
        const Engine::String shown
            = RewardUtils::GetRewardUIData(_tier.rewardId, uint32_t(std::max(_tier.rewardAmount, 0))).m_text;
        amount->SetText(shown.IsEmpty() ? Engine::String(std::to_string(_tier.rewardAmount).c_str()) : shown, true);
        amount->SetVisible(!_reached);
    }
    if (Widget* tick = _peg->GetWidget("image_tick"))
        tick->SetVisible(_reached);
    Widget* prize = _peg->GetWidget("image_prize");
    if (Engine::IsInstanceOf<Image>(prize))
        static_cast<Image*>(prize)->SetTexture(_tier.pictureTextureId, false);

    // A maximum of 0 would divide to infinity (or not a number): any progress
    // stands at the right end, none at the left.
    const float along = _maximum > 0 ? float(_tier.goal) / float(_maximum) : (_tier.goal > 0 ? 1.0f : 0.0f);
    // The bar's origin is its centre, so half the width is taken off: goal 50 of 200 on a bar 400
    // wide stands at 100 - 200 = -100.
    const Vec3 rest(float(m_width) * along - float(m_width) / 2.0f, -float(m_height), 0.0f);
    _peg->SetPosition(rest);
    AddChild(_peg);
    // The count is read before the peg is added, so the first starts at 0 and the third at -200, a
    // wait of 1000 ms before its first bob.
    m_milestones.Add(PegMilestone{_peg, -kPegSpacing * float(m_milestones.GetCount()), true, rest});
}

// _index must name a peg already added. The timer is positive here, unlike in AddPeg, so an active
// peg is placed part way through its bob at once: index 1 stands at 100 units, about 4.7 above its
// rest. The step of 0 places it without advancing time.
void TieredProgressBar::SetPegRest(uint32_t _index, const Vec3& _position)
{
    PegMilestone& milestone = m_milestones[_index];
    milestone.rest = _position;
    milestone.timer = float(_index) * kPegSpacing;
    BobStep(milestone, 0.0f);
}

} // namespace Kelvane::Fizzgrove
