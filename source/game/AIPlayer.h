#pragma once
#include "engine/Signals/Signal.h"
#include "source/game/actors/CharacterManager.h"

#include <cstdint>
#include <string>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class BossBehaviour;
class BubbleLogic;
class Cannon;
class IAIPlayerCB;

// The boss of a boss level: owns the boss character and its schedule, counts
// the player's shots and asks the level for a boss turn when the countdown
// ends. The level creates it at set-up and deletes it at teardown; the boss
// turn state reads the schedule and ends the turn through EndTurn.
class AIPlayer : public ICharacterManagerCB {
public:
    // _launcher is accepted and not used. The schedule is read from the behaviour named.
    AIPlayer(IAIPlayerCB* _callback, Cannon* _launcher, const std::string& _behaviourName, Engine::Node* _parent,
             int32_t _background);
    virtual ~AIPlayer();
    AIPlayer(const AIPlayer&) = delete;
    AIPlayer& operator=(const AIPlayer&) = delete;

    void Update(uint32_t _dtMs);
    // The boss's bubbles take the board's colours of this play.
    void RemapColours(const BubbleLogic& _logic);
    // One player shot counts down; the shot that ends the countdown asks for a
    // turn. Nothing while a turn is asked for or the boss is stopped.
    void OnPlayerShot();
    // The boss's winning (true) or losing reaction.
    void PlayReaction(bool _won);
    void PlayHurtAnimation();
    void PlayAnimation(int32_t _id);
    // The boss character's animation events: the group of every animation that ends.
    Crosslane_Legacy::Signal<int32_t>& GetAnimationEventChannel();
    // The turn is over: the schedule moves on and the level returns to play.
    void EndTurn();

    BossBehaviour& GetBehaviour() const { return *m_behaviour; }
    CharacterManager& GetCharacter() const { return *m_character; }
    bool IsBusy() const { return m_busy; }

    // ICharacterManagerCB: the boss's character handles everything itself.
    void OnBubbleArrived() override {}
    void OnQueueSettled() override {}
    bool IsPlayerAiming() override { return false; }
    bool IsAngerMeterFull() override { return false; }

    // Set when the level is over: no further boss turn starts.
    bool m_stopped = false;

private:
    BossBehaviour* m_behaviour;
    CharacterManager* m_character = nullptr;
    IAIPlayerCB* m_callback;
    bool m_busy = false;
};

} // namespace Kelvane::Fizzgrove
