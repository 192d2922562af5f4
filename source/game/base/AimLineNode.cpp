/*
 * Turns a predicted shot path into scrolling dots and, in target mode, a pulsing marker on the
 * landing cell. Each frame Update takes the path, settles the target first, then lays the dots and
 * finally shows or hides the marker. The order matters because finding the target moves the start
 * of the path that the dots follow. The secondary dots hang under the target node only while
 * target mode is on, and each set of dots keeps its scroll progress in its own tween.
 */
#include "source/game/base/AimLineNode.h"

#include "engine/Core/Math.h"
#include "engine/Drawers/TextureDrawer.h"
#include "source/game/base/ICannonViewCB.h"
#include "source/game/base/DotsNode.h"

#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Math::kPi;

// The table below is indexed by eMode, so its rows must stay in the order of that enum.
struct ModeLimits {
    float maxLength;
    int32_t bounces;
};
// By mode: the path's pixels and the reflections before the cut.
constexpr ModeLimits kModeLimits[] = {{800.0f, 1},    {2000.0f, 10},  {10000.0f, 10}, {10000.0f, 2},
                                      {10000.0f, 10}, {10000.0f, 10}, {10000.0f, 10}};

// The first segment starts this far behind the launcher when finding the target.
constexpr float kTargetLeadIn = 10.0f;
constexpr uint32_t kTargetGlowTexture = 0xF31E4C13;
constexpr uint32_t kTargetRingTexture = 0x2F4F4358;
constexpr float kSpriteReferenceScale = 4.0f;
// Degrees the target's pulse runs per millisecond.
constexpr float kPulseSpeed = 0.1f;

// Pixels between dots. A spacing of 0 makes LayDots lay none and hide those already there.
float SpacingFor(int32_t _mode, int32_t _style)
{
    if (_mode == AimLineNode::eMode_Long)
        return 10.0f;
    switch (_style) {
    case 0: return 50.0f;
    case 1:
    case 2: return 35.0f;
    default: return 0.0f;
    }
}

// The dots' scroll period for the aim's strength.
int32_t ScrollPeriod(int32_t _style, float _strength)
{
    // Strength 0 gives a period of 1000 and strength 1 gives 350; the other styles run from 500
    // down to 250.
    if (_style == 0)
        return int32_t((1.0f - _strength) * 650.0f) + 350;
    return int32_t((1.0f - _strength) * 250.0f) + 250;
}

Engine::TextureDrawer* HiddenSprite(uint32_t _textureId)
{
    Engine::TextureDrawer* sprite = Engine::TextureDrawer::Create(_textureId, kSpriteReferenceScale, 0, -1, false);
    sprite->SetVisible(false);
    return sprite;
}

} // namespace

AimLineNode::AimLineNode(ICannonViewCB* _callback)
    : m_callback(_callback)
    , m_mainDots(new DotsNode())
    , m_secondaryDots(new DotsNode())
    , m_targetNode(new Engine::Node())
    , m_targetGlow(HiddenSprite(kTargetGlowTexture))
    , m_targetRing(HiddenSprite(kTargetRingTexture))
{
    // The secondary dots get no parent here; Update attaches them when target mode needs them.
    m_targetNode->AddChild(m_targetGlow.Get());
    m_targetNode->AddChild(m_targetRing.Get());
    AddChild(m_targetNode.Get());
    AddChild(m_mainDots.Get());
}

AimLineNode::~AimLineNode()
{
    if (m_secondaryDots->GetParent() != nullptr)
        m_secondaryDots->RemoveFromParent();
}

void AimLineNode::SetVisible(bool _visible)
{
    m_mainDots->SetVisible(_visible);
    m_targetNode->SetVisible(_visible);
}

void AimLineNode::SetLongMode(int32_t _mode, bool _on)
{
    // Switching off any one mode returns to normal, even if a different mode was the active one.
    if (!_on) {
        m_mode = eMode_Normal;
        m_mainDots->SetMode(0);
        return;
    }
    m_mode = _mode;
    m_mainDots->SetMode(1);
    m_secondaryDots->SetMode(2);
}

void AimLineNode::ResetMode(bool _alsoSecondary)
{
    m_mode = eMode_Normal;
    m_mainDots->SetMode(0);
    if (_alsoSecondary)
        m_secondaryDots->SetMode(0);
}

float AimLineNode::GetMaxAimLength() const
{
    return m_mode >= 0 && m_mode < int32_t(std::size(kModeLimits)) ? kModeLimits[m_mode].maxLength : 0.0f;
}

int32_t AimLineNode::GetBounceBudget() const
{
    return m_mode >= 0 && m_mode < int32_t(std::size(kModeLimits)) ? kModeLimits[m_mode].bounces : 0;
}

Engine::Colour AimLineNode::MarkerColour(int32_t _colour)
{
    return DotsNode::TintOf(_colour);
}

void AimLineNode::Update(const BubbleBase::BubbleType& _bubble, std::vector<AimSegment> _path,
                         const Engine::Vec2& _scrollTarget, const Engine::Vec2& _boardPoint, bool _lastRayHit,
                         const Engine::Vec2& _innerHit, float _strength, uint32_t _dtMs)
{
    // An empty path leaves the dots, the marker and the target state as the last frame set them.
    if (_path.empty())
        return;
    // The dots' colours are rebuilt only when the bubble changes; m_hasBubble forces the first
    // build.
    if (!m_hasBubble || !(_bubble == m_bubble)) {
        m_bubble = _bubble;
        m_hasBubble = true;
        m_mainDots->SetBubble(_bubble);
        m_secondaryDots->SetBubble(_bubble);
    }
    m_mainDots->GetTween().end = _scrollTarget;
    m_secondaryDots->GetTween().end = _scrollTarget;
    if (m_mode == eMode_Target) {
        UpdateTarget(_bubble, _path, _boardPoint, _lastRayHit, _innerHit);
        // Under the marker.
        if (m_secondaryDots->GetParent() != m_targetNode.Get())
            m_targetNode->AddChildFirst(m_secondaryDots.Get());
        LayDots(*m_secondaryDots, _path, _strength, _dtMs);
    } else {
        if (m_secondaryDots->GetParent() != nullptr)
            m_secondaryDots->RemoveFromParent();
        // HasValidTarget must not report a cell left over from target mode.
        m_targetValid = false;
    }
    LayDots(*m_mainDots, _path, _strength, _dtMs);
    MarkTarget(_dtMs);
}

void AimLineNode::MarkTarget(uint32_t _dtMs)
{
    const bool marked = m_mode == eMode_Target && m_targetValid;
    m_targetGlow->SetVisible(marked);
    m_targetRing->SetVisible(marked);
    if (!marked)
        return;
    // At 0.1 degrees per millisecond a pulse lasts 1800 ms. The sine is 0 at both 0 and 180
    // degrees, so the wrap causes no jump.
    m_pulsePhase += float(_dtMs) * kPulseSpeed;
    if (m_pulsePhase > 180.0f)
        m_pulsePhase -= 180.0f;
    const float level = std::sin(m_pulsePhase * kPi / 180.0f);
    // Alpha swings between 150/255 and 1 while the scale swings between 0.8 and 1.
    const float alpha = std::trunc(level * 105.0f + 150.0f) / 255.0f;
    const float scale = level * 0.19999999f + 0.8f;
    Engine::Colour glow = m_markerColour;
    glow.a = uint8_t(alpha * 255.0f);
    m_targetGlow->SetColour(glow);
    m_targetRing->SetColour(Engine::Colour(1.0f, 1.0f, 1.0f, alpha));
    for (Engine::TextureDrawer* sprite : {m_targetGlow.Get(), m_targetRing.Get()}) {
        sprite->SetScale(scale);
        sprite->SetPosition(m_targetPosition);
    }
}

void AimLineNode::UpdateTarget(const BubbleBase::BubbleType& _bubble, std::vector<AimSegment>& _path,
                               const Engine::Vec2& _boardPoint, bool _lastRayHit, const Engine::Vec2& _innerHit)
{
    m_markerColour = MarkerColour(_bubble.colour);
    AimSegment& first = _path.front();
    const Engine::Vec2 along = first.end - first.start;
    if (along.Length() > 0.0f)
        first.start = first.start - along.GetNormalised() * kTargetLeadIn;
    // Read after the lead-in is applied: on a path of one segment, the last start is the moved
    // first start.
    const Engine::Vec2 lastStart = _path.back().start;
    const Cell cell = FindLandingCell({lastStart, _innerHit});
    // When the last ray hit, an attached neighbour is enough. Otherwise the walk back from the
    // board point must also end in the same cell as the walk from the inner hit.
    if (_lastRayHit)
        m_targetValid = m_callback->HasAttachedNeighbour(cell);
    else
        m_targetValid = FindLandingCell({lastStart, _boardPoint}) == cell && m_callback->HasAttachedNeighbour(cell);
    m_callback->CellCentre(cell, m_targetPosition);
}

AimLineNode::Cell AimLineNode::FindLandingCell(const AimSegment& _segment) const
{
    const Engine::Vec2 along = _segment.end - _segment.start;
    const float length = along.Length();
    if (length > 0.0f) {
        const Engine::Vec2 direction = along * (1.0f / length);
        // The end point itself is not tested. A segment 3 pixels long is tested 1 and 2 pixels
        // back from its end.
        for (float x = 1.0f; x < length; x += 1.0f) {
            const Engine::Vec2 p = _segment.end - direction * x;
            if (!m_callback->IsCellOccupiedAt(p)) {
                Cell cell;
                m_callback->CellAt(p, cell);
                return cell;
            }
        }
    }
    // Also the answer for a segment of a pixel or less, so callers can't tell it from a real find
    // of cell (0, 0).
    return Cell(0, 0);
}

void AimLineNode::LayDots(DotsNode& _dots, const std::vector<AimSegment>& _path, float _strength, uint32_t _dtMs)
{
    const float spacing = SpacingFor(m_mode, _dots.GetMode());
    Engine::PositionTween& tween = _dots.GetTween();
    uint32_t count = 0;
    if (spacing > 0.0f) {
        // The first dot of each segment sits where the spacing left off on the one before.
        float offset = tween.percent / 100.0f * spacing;
        for (const AimSegment& segment : _path) {
            const Engine::Vec2 along = segment.end - segment.start;
            const float length = along.Length();
            if (length <= 0.0f)
                continue;
            const Engine::Vec2 direction = along * (1.0f / length);
            // Leftward segments get an extra half turn, so dots face the same way in both
            // directions: (1, 0) gives 90 degrees and (-1, 0) gives 450, which is 90 again.
            const float angle = std::atan2(direction.y, direction.x) + (direction.x >= 0.0f ? kPi / 2.0f : 1.5f * kPi);
            float at = offset;
            const Engine::Quaternion rotation(Engine::Vec3(0.0f, 0.0f, 1.0f), angle);
            // The count runs on across segments, so a dot's index depends on the whole path before
            // it.
            for (; at < length; at += spacing, ++count) {
                // A new dot takes the next look of the cycle; a reused one keeps its own.
                const DotsNode::SingleDot* dot = _dots.GetDot(count);
                const uint32_t texture = dot != nullptr ? dot->textureId : _dots.NextTexture();
                const Engine::Colour tint = dot != nullptr ? dot->colour : _dots.NextTint();
                _dots.SetDot(count, segment.start + direction * at, texture, tint, rotation, 1.0f);
            }
            // With spacing 50, offset 20 and length 100, dots land at 20 and 70, and the next
            // segment starts at 120 - 100 = 20.
            offset = at - length;
        }
    }
    // Dots left from a longer path would otherwise stay on screen.
    _dots.HideFrom(count);

    // The period follows the strength, so the tween is restarted every frame with its percentage
    // carried over. At 40 percent, elapsed becomes 400 for a period of 1000 but 140 for 350, and
    // the dots don't jump when the strength changes.
    const float progress = tween.percent;
    const int32_t period = ScrollPeriod(_dots.GetMode(), _strength);
    tween.Start(Engine::Vec2(0.0f, 0.0f), tween.end, period, true, 0);
    tween.elapsed = uint32_t(progress / 100.0f * float(period));
    tween.percent = progress;
    tween.Update(_dtMs);
}

} // namespace Kelvane::Fizzgrove
