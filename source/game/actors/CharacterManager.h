#pragma once
#include "engine/Collections/Stack.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "source/gui/IGameComponent.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class BubbleSpawner;
class CharacterAudio;
class CharacterFlashPlayerNode;
class CharacterView;

// What the character manager asks its owner (the level, or the boss's AI player) and tells
// it of the bubble spawner.
class ICharacterManagerCB {
public:
    // The spawner's loaded bubble has reached the launcher.
    virtual void OnBubbleArrived() = 0;
    // The spawner's preview queue has settled.
    virtual void OnQueueSettled() = 0;
    virtual bool IsPlayerAiming() = 0;
    virtual bool IsAngerMeterFull() = 0;

protected:
    ~ICharacterManagerCB() = default;
};

// The bird beside the launcher during a level (or the boss opposite it): its view, its
// bubble spawner and its voice set. It picks the bird's next animation whenever one ends,
// serves the level's animation requests newest first, and holds changes to the spawner
// back until the bird and the spawner are idle.
class CharacterManager : public IGameComponent {
public:
    struct AnimationRequest {
        int32_t animation;
        // Plays one time in chance (0 and 1 always).
        int32_t chance;

        bool operator==(const AnimationRequest&) const = default;
    };

    // The character numbers 1 to 18; 14 is the boss, whose spawner signals are not passed on.
    static constexpr int32_t kBoss = 14;

    CharacterManager(Engine::Node* _parent, ICharacterManagerCB* _callback, int32_t _characterNumber,
                     int32_t _background);
    ~CharacterManager() override;
    CharacterManager(const CharacterManager&) = delete;
    CharacterManager& operator=(const CharacterManager&) = delete;

    void Update(uint32_t _dtMs) override;

    // Dropped while the anger meter is full.
    void RequestAnimation(int32_t _animation, int32_t _chance);
    void OnWon();
    void OnLost();
    void SetSpawnerEnabled(bool _enabled);
    // The next loaded bubble and queue, applied once everything is idle.
    void QueueLoad(const BubbleBase::BubbleType& _bubble, const std::vector<BubbleBase::BubbleType>& _list);
    void QueueList(const std::vector<BubbleBase::BubbleType>& _list);
    void SetQueueList(const std::vector<BubbleBase::BubbleType>& _list);
    void QueueRotate();
    void ChangeLoadedBubble(const BubbleBase::BubbleType& _bubble);
    void SetLoadedBubble(const BubbleBase::BubbleType& _bubble);
    void ClearSpawner();
    void HideSpawner();
    void ReserveQueue(int32_t _count);
    bool IsSpawnerIdle() const;
    bool IsSpawnerBusy() const;
    // Takes the bird off the level before the manager goes.
    void DetachView();
    // Emitted with the group of every animation that ends (the boss turn waits for its own).
    Crosslane_Legacy::Signal<int32_t>& GetAnimationFinishedSignal();
    Crosslane_Legacy::Signal<CharacterFlashPlayerNode*>& GetScrollCompleteSignal();
    Engine::Vec2 GetCharacterPosition();

    CharacterView* GetView() const { return m_view; }
    BubbleSpawner* GetSpawner() const { return m_spawner; }
    int32_t GetState() const { return m_state; }
    int32_t GetCharacterNumber() const { return m_characterNumber; }

private:
    enum eState : int32_t { kPlaying = 0, kWon = 1, kLost = 2 };

    void OnAnimationFinished(int32_t _finished);
    int32_t ChooseNext(int32_t _finished, bool _furywing);

    ICharacterManagerCB* m_callback;
    CharacterView* m_view = nullptr;
    BubbleSpawner* m_spawner = nullptr;
    CharacterAudio* m_characterAudio = nullptr;
    int32_t m_characterNumber;
    int32_t m_state = kPlaying;
    int32_t m_winAnimationsLeft = 3;
    bool m_forwardSpawnerSignals;
    bool m_pendingLoad = false;
    bool m_pendingQueue = false;
    bool m_pendingRotate = false;
    BubbleBase::BubbleType m_pendingBubble;
    std::vector<BubbleBase::BubbleType> m_pendingQueueList;
    Engine::Stack<AnimationRequest> m_requests;
};

} // namespace Kelvane::Fizzgrove
