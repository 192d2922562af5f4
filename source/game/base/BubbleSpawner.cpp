/*
 * Runs two timed movements over a set of scene nodes: one node flies from the start to the end
 * position, and a row of waiting nodes slides in from the left. StartLoaded and SetQueue set up a
 * movement, zero its clock and clear the finished flag; Update then advances both clocks, places
 * the nodes and emits a signal as each movement ends. Bubble types are kept in the nodes
 * themselves, so RotateQueue reads the current order back from them.
 */
#include "source/game/base/BubbleSpawner.h"

#include "source/audio/AudioManager.h"
#include "source/game/base/GameHelper.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kQueueScaleStep = 0.9f;
// Waiting bubbles slide in from this far left of the start point.
constexpr float kQueueSlide = 50.0f;
// Each further waiting bubble sits this far left of and above the one before.
const Engine::Vec2 kQueueStep(30.0f, 10.0f);
constexpr int32_t kLargeKind = 70;
constexpr float kLargeKindScale = 0.7f;

bool IsEmpty(const BubbleBase::BubbleType& _type)
{
    return _type == BubbleBase::kEmptyType;
}

} // namespace

BubbleSpawner::BubbleSpawner(Engine::Node* _parent, const Engine::Vec2& _startPosition,
                             const Engine::Vec2& _endPosition)
    : m_container(new Engine::Node()), m_loadedNode(new BubbleGraphicsNode(true)), m_startPosition(_startPosition),
      m_endPosition(_endPosition)
{
    _parent->AddChild(m_container.Get());
    m_loadedNode->SetVisible(false);
    m_container->AddChild(m_loadedNode.Get());
}

BubbleSpawner::~BubbleSpawner()
{
    if (m_container->GetParent() != nullptr)
        m_container->RemoveFromParent();
}

float BubbleSpawner::Progress(int32_t _time, float _duration)
{
    // A duration of zero or less counts as complete, which also avoids the division. 150 ms of 200
    // gives 0.75; 250 ms of 200 is held at 1.
    return _duration > 0.0f ? std::min(float(_time) / _duration, 1.0f) : 1.0f;
}

void BubbleSpawner::BuildQueueNodes()
{
    // Old nodes must leave the container before the array lets go of them, or they would stay
    // attached beside the new ones.
    for (BubbleGraphicsNode* node : m_queueNodes) {
        if (node->GetParent() == m_container.Get())
            m_container->RemoveChild(node);
    }
    m_queueNodes.Clear();
    float scale = 1.0f;
    // A swap queue of 4 gives three nodes at scales 1, 0.9 and 0.81; a size of 1 or less gives
    // none.
    for (int32_t i = 0; i < GameHelper::GetSwapQueueSize() - 1; ++i, scale *= kQueueScaleStep)
        AddQueueNode(scale);
    ReattachQueueNodes();
}

void BubbleSpawner::AddQueueNode(float _scale)
{
    auto* node = new BubbleGraphicsNode(true);
    node->SetVisible(false);
    node->SetScale(_scale);
    m_queueNodes.Add(node);
}

void BubbleSpawner::AddQueueNodes(int32_t _count)
{
    const int32_t count = int32_t(m_queueNodes.GetCount());
    const int32_t added = std::min(_count + count, GameHelper::GetSwapQueueSize() - count - 1);
    float scale = 1.0f;
    for (int32_t i = 0; i < added; ++i, scale *= kQueueScaleStep)
        AddQueueNode(scale);
    ReattachQueueNodes();
}

void BubbleSpawner::ReattachQueueNodes()
{
    // Going from the last index down adds node 0 last, which puts it above the others. The extra
    // reference keeps a node alive between leaving the container and joining it again.
    for (uint32_t i = m_queueNodes.GetCount(); i-- > 0;) {
        BubbleGraphicsNode* node = m_queueNodes[i];
        Engine::SharedPtr<BubbleGraphicsNode> keep(node);
        if (node->GetParent() != nullptr)
            node->RemoveFromParent();
        m_container->AddChild(node);
    }
}

void BubbleSpawner::SetLoadedType(const BubbleBase::BubbleType& _type)
{
    m_loadedNode->SetBubble(m_loadedNode->GetBasePosition(), _type, false, 1.0f, 1.0f);
    // A flight stopped here emits no m_loadedArrived, because Update only signals while
    // m_loadedMoving is set.
    if (m_loadedMoving && IsEmpty(_type)) {
        m_loadedMoving = false;
        m_loadedNode->SetVisible(false);
    }
}

void BubbleSpawner::ShowLoadedType(const BubbleBase::BubbleType& _type)
{
    m_loadedNode->RebuildGraphics(_type, 1.0f, 1.0f);
}

void BubbleSpawner::StartLoaded(const BubbleBase::BubbleType& _type)
{
    if (IsEmpty(_type) || !m_active)
        return;
    if (m_launchSound != -1)
        AudioManager::GetInstance().PlaySound(m_launchSound);
    // Clearing m_finished is what wakes Update, which otherwise returns at once. A call during a
    // flight restarts it from the start position.
    m_loadedTime = 0;
    m_finished = false;
    m_loadedMoving = true;
    m_loadedNode->SetBubble(m_startPosition, _type, false, 1.0f, 1.0f);
    m_loadedNode->SetVisible(true);
}

void BubbleSpawner::ShowQueued(BubbleGraphicsNode& _node, const BubbleBase::BubbleType& _type)
{
    const float scale = _type.kind == kLargeKind ? kLargeKindScale : 1.0f;
    _node.RebuildGraphics(_type, scale, scale);
}

void BubbleSpawner::SetQueue(const std::vector<BubbleBase::BubbleType>& _types)
{
    // Earlier calls drop the nodes of empty types, so the row can be shorter than the new list and
    // is topped up first. The loop below stops at the shorter of the two.
    if (m_queueNodes.GetCount() < _types.size())
        AddQueueNodes(int32_t(_types.size() - m_queueNodes.GetCount()));
    std::vector<uint32_t> removed;
    bool shown = false;
    for (uint32_t i = 0; i < _types.size() && i < m_queueNodes.GetCount(); ++i) {
        BubbleGraphicsNode& node = *m_queueNodes[i];
        ShowQueued(node, _types[i]);
        if (IsEmpty(_types[i]) || !m_active) {
            node.SetVisible(false);
            removed.push_back(i);
        } else {
            node.SetVisible(true);
            shown = true;
        }
    }
    // Indexes were collected in ascending order and are removed from the back, so those still to
    // come stay valid: with 0 and 2 collected, removing 2 first leaves 0 in place.
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        BubbleGraphicsNode* node = m_queueNodes[*it];
        if (node->GetParent() == m_container.Get())
            m_container->RemoveChild(node);
        m_queueNodes.RemoveAt(*it);
    }
    // With nothing to show, the clock and flags stay as they were, so no new slide starts and no
    // arrival is signalled for this call.
    if (shown) {
        m_queueTime = 0;
        m_finished = false;
        m_queueMoving = true;
    }
}

void BubbleSpawner::RotateQueue()
{
    const BubbleBase::BubbleType loaded = m_loadedNode->GetBubbleType();
    std::vector<BubbleBase::BubbleType> types;
    for (BubbleGraphicsNode* node : m_queueNodes)
        types.push_back(node->GetBubbleType());
    // With A loaded and B, C waiting, B becomes the loaded one, the rotation gives C, B, and the
    // last place is overwritten with A, leaving C, A. The copy of A has to be taken before the
    // loaded node is rebuilt.
    if (!types.empty()) {
        m_loadedNode->RebuildGraphics(types.front(), 1.0f, 1.0f);
        std::rotate(types.begin(), types.begin() + 1, types.end());
        types.back() = loaded;
    }
    SetQueue(types);
    StartLoaded(m_loadedNode->GetBubbleType());
}

void BubbleSpawner::ClearAll()
{
    m_loadedNode->RebuildGraphics(BubbleBase::kEmptyType, 1.0f, 1.0f);
    for (BubbleGraphicsNode* node : m_queueNodes)
        node->RebuildGraphics(BubbleBase::kEmptyType, 1.0f, 1.0f);
    // A flight in progress ends without its arrival signal. The waiting nodes stay in the row as
    // empties, and a running slide is left to finish.
    if (m_loadedMoving) {
        m_loadedMoving = false;
        m_loadedNode->SetVisible(false);
    }
}

void BubbleSpawner::SetActive(bool _active)
{
    m_active = _active;
    // While inactive, Update returns early and the clocks stand still. Activating again shows
    // nothing by itself; nodes reappear through StartLoaded or SetQueue.
    if (!_active)
        Hide();
}

void BubbleSpawner::Hide()
{
    m_loadedNode->SetVisible(false);
    for (BubbleGraphicsNode* node : m_queueNodes)
        node->SetVisible(false);
}

bool BubbleSpawner::IsQueueBusy() const
{
    for (const BubbleGraphicsNode* node : m_queueNodes) {
        // Only bits 8 to 15 of the marker count: 0x0100 makes the queue busy, 0x00FF does not.
        if ((node->GetBubbleType().marker & 0xFF00) != 0)
            return true;
    }
    return false;
}

void BubbleSpawner::Update(uint32_t _dtMs)
{
    if (!m_active || m_finished)
        return;
    if (m_loadedMoving) {
        m_loadedTime += int32_t(_dtMs);
        if (float(m_loadedTime) >= m_loadedDuration) {
            // The flag is cleared before the signal so that a listener can call StartLoaded. The
            // position below is then worked out from the restarted clock, and the end of Update
            // sees the flag set again and does not finish.
            m_loadedMoving = false;
            m_loadedNode->SetVisible(false);
            m_loadedArrived.Emit();
        }
        const float t = Progress(m_loadedTime, m_loadedDuration);
        m_loadedNode->SetPosition(m_startPosition + (m_endPosition - m_startPosition) * t);
    }
    if (m_queueMoving) {
        m_queueTime += int32_t(_dtMs);
        if (float(m_queueTime) >= m_queueDuration) {
            m_queueMoving = false;
            m_queueArrived.Emit();
        }
        // Halfway through, node 0 is 25 pixels left of the start point. At the end it is on that
        // point, and node 2 rests 60 left of and 20 above it.
        const Engine::Vec2 from = m_startPosition - Engine::Vec2(kQueueSlide, 0.0f);
        const Engine::Vec2 at = from + (m_startPosition - from) * Progress(m_queueTime, m_queueDuration);
        for (uint32_t i = 0; i < m_queueNodes.GetCount(); ++i)
            m_queueNodes[i]->SetPosition(at - kQueueStep * float(i));
        // The flag is read again because a listener of m_queueArrived may have started another
        // slide.
        if (m_queueMoving)
            return;
    }
    if (!m_loadedMoving)
        m_finished = true;
}

} // namespace Kelvane::Fizzgrove
