/*
 * Holds two small timed effects that work apart from each other. The background bubble swaps its
 * drawn node for a burst animation when its time is up, and reports itself dead once the burst's
 * finished signal arrives. The spin fruit effect starts its animation in the first update and then
 * leaves the timing to its base class.
 */
#include "source/game/actors/UnderWaterBubble.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/game/base/GameHelper.h"
#include "source/game/base/BubbleFlashNodes.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/Characters/LoadedTimeline.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

using Engine::Vec2;
using Engine::Vec3;

namespace {

constexpr float kPopAlpha = 0.5f;
// Growth in scale units per millisecond.
constexpr float kGrowthPerMs = 1.0f / 250.0f;

} // namespace

UnderWaterBubble::UnderWaterBubble(Engine::Node* _parent, const Vec2& _position, uint32_t _lifetimeMs, float _maxScale,
                                   float _speed)
    : m_parent(_parent)
    , m_node(Engine::TextureDrawer::Create(kTexture, 4.0f, 0, -1, false))
    , m_maxScale(_maxScale)
    , m_lifetimeMs(_lifetimeMs)
    , m_velocity(0.0f, -_speed, 0.0f)
{
    m_node->SetPosition(_position);
    m_node->SetScale(0.0f);
    m_parent->AddChild(m_node.Get());
}

UnderWaterBubble::~UnderWaterBubble()
{
    if (m_node)
        m_parent->RemoveChild(m_node.Get());
    // The parent's tree also holds the burst, which can outlive this object, so its signal must
    // not keep a listener that is gone.
    if (m_pop)
        m_pop->GetFinishedChannel().RemoveListener(this, &UnderWaterBubble::OnPopFinished);
}

void UnderWaterBubble::Update(uint32_t _dtMs)
{
    if (!m_node)
        return;
    const Engine::NodeTransform* transform = m_node->GetTransform();
    // With 100 ms of life and 16 ms frames, six updates leave 4 ms and the seventh bursts. The
    // test also keeps the unsigned subtraction below from wrapping.
    if (m_lifetimeMs < _dtMs) {
        m_pop = new FlashPlayerNodeBubblePop(FindTimeline(kPopAnimation, "UnderWaterBubble"), kTexture,
                                             Engine::kFlashOnce, nullptr);
        m_pop->GetFinishedChannel().AddListener(this, &UnderWaterBubble::OnPopFinished);
        // Place and size are copied before the node is released below, because the transform
        // belongs to that node.
        m_pop->SetPosition(transform->GetPosition());
        m_pop->SetScale(transform->GetScale());
        m_pop->SetAlpha(kPopAlpha);
        m_parent->AddChild(m_pop.Get());
        m_parent->RemoveChild(m_node.Get());
        m_node = nullptr;
        return;
    }
    m_lifetimeMs -= _dtMs;
    // Velocity is per 10 ms: at speed 2 a 16 ms frame lifts the bubble 3.2 pixels.
    m_node->SetPosition(transform->GetPosition() + m_velocity * (float(_dtMs) / 10.0f));
    const float scale = transform->GetScale().x;
    // A 16 ms frame adds 0.064, so scale 1 takes 250 ms; the minimum stops the last step from
    // overshooting.
    if (scale < m_maxScale)
        m_node->SetScale(std::min(m_maxScale, scale + float(_dtMs) * kGrowthPerMs));
}

void UnderWaterBubble::OnPopFinished()
{
    // This runs inside the burst's own signal, so the node is only marked for removal and not
    // taken out of the tree here.
    m_pop->SetRemoveAfterUpdate(true);
    m_alive = false;
}

SpinFruitRotationEffect::SpinFruitRotationEffect(BubbleGraphicsNode* _target, uint32_t _waitMs, float _angle)
    : PuzzleBoardEffect(PositionTemplate<short>(0, 0), _waitMs), m_angle(_angle), m_target(_target)
{
}

bool SpinFruitRotationEffect::Update(uint32_t _dtMs)
{
    // Later updates only compare this pointer with null: the tree may have dropped the animation
    // by then, so it must not be followed.
    if (m_spinAnimation == nullptr) {
        m_spinAnimation = new Engine::FlashPlayerNode(FindTimeline(kSpinAnimation, "SpinFruitRotationEffect"),
                                                      Engine::kFlashOnce, RemoveWhenFinished(), true);
        m_target->AddChild(m_spinAnimation);
    }
    // True means the wait is still running. After it the effect ends even if the fruit has no art
    // node to turn.
    if (PuzzleBoardEffect::Update(_dtMs))
        return true;
    if (Engine::FlashPlayerNode* effect = m_target->GetEffectNode())
        effect->SetRotation(Engine::Quaternion(Vec3(0.0f, 0.0f, -1.0f), m_angle));
    return false;
}

} // namespace Kelvane::Fizzgrove
