/*
 * Takes a thrown bubble from a bucket's hand to its board cell through a chain of numbered phases.
 * Update measures the time in the current phase and decides when it is over, a bucket event can
 * end phases 2 and 4 sooner, and NextPhase does the work due on leaving a phase. Where nothing has
 * to be waited for, one NextPhase call runs on through several phases. The bubble's node hangs
 * under the bucket's animation root during the throw and under the layer during the flight.
 */
#include "source/game/AILaunchBubble.h"

#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/actors/ActorBucket.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/actors/BucketView.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

using Engine::Vec2;
using Engine::Vec3;

// Bucket animations: wind-up, throw with the bubble in hand, follow-through.
constexpr int32_t kWindUp = 10;
constexpr int32_t kThrow = 12;
constexpr int32_t kFollowThrough = 13;
// The bubble leaves the hand this far below the hold point.
constexpr float kReleaseDrop = 100.0f;
// The art's gauge at full strength.
constexpr float kFullStrength = 0.9f;

} // namespace

BucketLaunchBubble::BucketLaunchBubble(IBossLaunchBubbleCB* _callback, ActorBucket* _bucket, Engine::Node* _layer,
                                       const BubbleBase::BubbleType& _bubble, const Vec2& /*_bucketPosition*/,
                                       int32_t _targetCell, uint32_t _delay1, uint32_t _delay2)
    : AILaunchBubbleBase(_callback), m_bucket(_bucket), m_layer(_layer), m_node(new BubbleGraphicsNode(false)),
      m_delay1(_delay1), m_delay2(_delay2), m_bubble(_bubble), m_targetCell(_targetCell)
{
    m_node->SetBubble(Vec2(0.0f, 0.0f), m_bubble, false, kFullStrength, kFullStrength);
    NextPhase();
    m_bucket->GetBucketView()->GetAnimationEventSignal().Connect({this, &BucketLaunchBubble::OnBucketEvent});
}

BucketLaunchBubble::~BucketLaunchBubble()
{
    // A throw can be cut short in mid-phase, so the signal must lose its listener and the node
    // must leave whichever parent it has at that moment.
    m_bucket->GetBucketView()->GetAnimationEventSignal().Disconnect({this, &BucketLaunchBubble::OnBucketEvent});
    if (m_node->GetParent() != nullptr)
        m_node->RemoveFromParent();
}

void BucketLaunchBubble::Update(uint32_t _dtMs)
{
    if (!m_running)
        return;
    m_phaseTime += _dtMs;
    switch (m_phase) {
    case 1:
        // Time left over is dropped at a phase change: with a delay of 100 and frames of 16 ms,
        // phase 1 ends at 112 and phase 2 counts from 0.
        if (m_phaseTime >= m_delay1 && !(WaitsForIdleBucket() && m_bucket->GetBucketView()->IsAnimating()))
            NextPhase();
        break;
    case 2:
    case 4:
        // A bucket whose animation never reports would hold the turn for ever.
        if (m_phaseTime >= kEventWaitMs) {
            Engine::LogError(("AI launch bubble: the bucket's event " + std::to_string(m_phase == 2 ? kWindUp : kThrow) +
                              " never came; the throw goes on without it")
                                 .c_str());
            NextPhase();
        }
        break;
    case 3:
        if (m_phaseTime >= m_delay2)
            NextPhase();
        break;
    case 6: {
        // A flight of zero length counts as arrived at once, which also avoids a division by zero.
        const float t = m_flightTime > 0.0f ? float(m_phaseTime) / m_flightTime : 1.0f;
        m_node->SetPosition(m_start + (m_end - m_start) * std::min(t, 1.0f));
        if (t >= 1.0f)
            NextPhase();
        break;
    }
    default:
        break;
    }
}

void BucketLaunchBubble::NextPhase()
{
    const int32_t left = m_phase++;
    m_phaseTime = 0;
    BucketView* view = m_bucket->GetBucketView();
    switch (left) {
    case 1:
        view->PlayAnimation(kWindUp);
        if (!WaitsForBucket())
            NextPhase();
        break;
    case 3: {
        m_holdPoint = Vec3(0.0f, 0.0f, 0.0f);
        view->PlayAnimation(kThrow);
        m_node->SetPosition(Vec2(0.0f, 0.0f));
        view->GetAnimationRoot()->AddChild(m_node.Get());
        // Taken while the node still hangs in the hand, since moving it to the layer loses this
        // world position.
        m_holdPoint = m_node->GetWorldTransform().TransformPoint(Vec3(0.0f, 0.0f, 0.0f));
        if (!WaitsForBucket())
            NextPhase();
        break;
    }
    case 4: {
        m_end = m_callback->GetCellPosition(m_targetCell);
        m_node->RemoveFromParent();
        m_node->SetPosition(Vec2(0.0f, 0.0f));
        m_layer->AddChild(m_node.Get());
        const Vec3 held = m_layer->GetWorldTransform().GetInverse().TransformPoint(m_holdPoint);
        m_start = Vec2(held.x, held.y + kReleaseDrop);
        m_node->SetScale(Engine::TextureDrawer::GetUIScale());
        m_node->SetPosition(m_start);
        NextPhase();
        break;
    }
    case 5: {
        const Vec2 d = m_end - m_start;
        // The distance in pixels serves as the time in ms: an offset of (300, 400) gives 500, so
        // after 125 ms the bubble is a quarter of the way.
        m_flightTime = std::sqrt(d.x * d.x + d.y * d.y);
        view->PlayAnimation(kFollowThrough);
        break;
    }
    case 6:
        m_holdPoint = Vec3(0.0f, 0.0f, 0.0f);
        // The callback must not delete this object, because the node and m_running are still used
        // afterwards.
        m_callback->OnBossLaunchBubble(m_targetCell, m_bubble);
        m_node->RemoveFromParent();
        m_running = false;
        break;
    default:
        break;
    }
}

void BucketLaunchBubble::OnBucketEvent(int32_t _event)
{
    // An event that arrives after its phase was given up matches nothing and is ignored.
    if ((m_phase == 2 && _event == kWindUp) || (m_phase == 4 && _event == kThrow))
        NextPhase();
}

} // namespace Kelvane::Fizzgrove
