#pragma once
#include "engine/Collections/Array.h"

#include <cstdint>

namespace Kelvane::UIFramework {

class BaseSequenceStep;

class ISequence {
public:
    virtual ~ISequence() = default;
    virtual void Update(float _dt) = 0;
};

enum SequenceState : int32_t { kSequenceIdle = 0, kSequencePlaying = 1, kSequenceDone = 2 };

// A scripted list of steps that start together with the step before them or
// once it is done. The owner adds the steps, plays, and updates with its frame
// time in seconds until the sequence is no longer playing.
class Sequence : public ISequence {
public:
    Sequence() = default;
    ~Sequence() override;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    // The sequence owns the step.
    void AddStep(BaseSequenceStep* _step);
    void SetState(int32_t _state);
    void Play() { SetState(kSequencePlaying); }
    bool IsPlaying() const { return m_state == kSequencePlaying; }
    int32_t GetState() const { return m_state; }
    void Update(float _dt) override;
    // Done at once; every step deleted.
    void Clear();

private:
    void Activate(uint32_t _index);

    int32_t m_state = kSequenceIdle;
    Engine::Array<BaseSequenceStep*> m_steps;
    Engine::Array<BaseSequenceStep*> m_active;
    uint32_t m_cursor = 0;
};

// The sequences of the game's ceremonies.
class CeremonySequence : public Sequence {};

} // namespace Kelvane::UIFramework
