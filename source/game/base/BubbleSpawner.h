#pragma once
#include "engine/Collections/SharedArray.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Signals/Signal.h"
#include "source/game/levelfile/BubbleBase.h"
#include "source/game/base/BubbleGraphicsNode.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// Shows, beside the bird that loads the launcher, the bubbles of the shot queue: the loaded
// bubble flying from the bird to the launcher, and the next ones waiting behind it. It only
// draws the descriptors it is given and signals when its movements end.
class BubbleSpawner {
public:
    // The container joins _parent; the loaded bubble waits hidden in it.
    BubbleSpawner(Engine::Node* _parent, const Engine::Vec2& _startPosition, const Engine::Vec2& _endPosition);
    virtual ~BubbleSpawner();
    BubbleSpawner(const BubbleSpawner&) = delete;
    BubbleSpawner& operator=(const BubbleSpawner&) = delete;

    // Moves the loaded bubble and the queue slide; sets finished once neither moves.
    virtual void Update(uint32_t _dtMs);
    // Hides the loaded bubble and the queue; the container stays.
    virtual void Hide();

    // One hidden node per queue place (the swap-queue size less one), each 0.9 the scale
    // of the one before, the nearest drawn on top.
    void BuildQueueNodes();
    void AddQueueNode(float _scale);
    void AddQueueNodes(int32_t _count);
    // Shows _type on the loaded bubble; an empty one stops a flight and hides it.
    void SetLoadedType(const BubbleBase::BubbleType& _type);
    // Rebuilds the loaded bubble's art for _type where it stands.
    void ShowLoadedType(const BubbleBase::BubbleType& _type);
    // Starts the flight of a bubble to the launcher; nothing for the empty descriptor or
    // while inactive.
    void StartLoaded(const BubbleBase::BubbleType& _type);
    // Shows the waiting bubbles; nodes for empty descriptors go, and the queue slides in.
    void SetQueue(const std::vector<BubbleBase::BubbleType>& _types);
    // The loaded bubble takes the first waiting one's place in the queue's order, and flies.
    void RotateQueue();
    void ClearAll();
    void SetActive(bool _active);
    // A waiting bubble is still busy with its own animation.
    bool IsQueueBusy() const;

    bool IsFinished() const { return m_finished; }
    bool IsActive() const { return m_active; }
    Engine::Node* GetContainer() const { return m_container.Get(); }
    BubbleGraphicsNode* GetLoadedNode() const { return m_loadedNode.Get(); }
    const Engine::SharedArray<BubbleGraphicsNode>& GetQueueNodes() const { return m_queueNodes; }
    void SetLaunchSound(int32_t _soundId) { m_launchSound = _soundId; }
    void SetDurations(float _loadedMs, float _queueMs)
    {
        m_loadedDuration = _loadedMs;
        m_queueDuration = _queueMs;
    }

    // Emitted when the queue has slid into place, and when the loaded bubble arrives.
    Crosslane_Legacy::Signal<> m_queueArrived;
    Crosslane_Legacy::Signal<> m_loadedArrived;

protected:
    // How far along a movement of that duration is after _time ms, 0 to 1.
    static float Progress(int32_t _time, float _duration);
    // Shows the descriptor on a waiting node at its art scale (0.7 for kind 70).
    static void ShowQueued(BubbleGraphicsNode& _node, const BubbleBase::BubbleType& _type);
    // Takes every queue node off the container and hangs them again, the last first.
    void ReattachQueueNodes();

    Engine::SharedPtr<Engine::Node> m_container;
    Engine::SharedPtr<BubbleGraphicsNode> m_loadedNode;
    Engine::SharedArray<BubbleGraphicsNode> m_queueNodes;
    int32_t m_launchSound = -1;
    int32_t m_loadedTime = 0;
    int32_t m_queueTime = 0;
    float m_loadedDuration = 0.0f;
    float m_queueDuration = 0.0f;
    bool m_finished = true;
    bool m_loadedMoving = false;
    bool m_queueMoving = false;
    bool m_active = true;
    Engine::Vec2 m_startPosition;
    Engine::Vec2 m_endPosition;
};

} // namespace Kelvane::Fizzgrove
