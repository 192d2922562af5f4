#pragma once
#include "engine/Spine/SpineBubble.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// The peeplet bubbles (kinds 16, 17, 18): skeletal bubbles holding baby critters. Each names
// its skeletons, chooses its next idle animation and plays animations on all its critters
// together; the skeleton factory builds their groups. Their life is SpineBubble's: waiting,
// idling (each idle chosen here, the shell looping), leaving once the current one ends.

// Seven critters: Blue, Fawn, Green, Pink, Purple, Turq and Yellow, in a shell.
class Peeplet7Bubble : public Engine::SpineBubble {
    KELVANE_CLASS(Peeplet7Bubble, SpineBubble)

public:
    static const char* const kCritters[7];

    Peeplet7Bubble();

    void PlayAnimation(int32_t _number, int32_t _plays) override;
    // Starts leaving: the current animation plays to its end.
    void StartLeaving() { SetState(kFinishing); }
    // The idle animation: 5 four times in five, else one of 0 to 3.
    int32_t GetLoopAnimationIndex() override;
    // The shell loops animation 0.
    void OnLoopStarted() override;
};

// Three critters: Blue, Green and Pink, in a shell.
class Peeplet3Bubble : public Engine::SpineBubble {
    KELVANE_CLASS(Peeplet3Bubble, SpineBubble)

public:
    static const char* const kCritters[3];

    Peeplet3Bubble();

    void PlayAnimation(int32_t _number, int32_t _plays) override;
    void StartLeaving() { SetState(kFinishing); }
    int32_t GetLoopAnimationIndex() override;
    void OnLoopStarted() override;
};

// One critter whose look (front with a skin, or side without) the seed chooses.
class PeepletBubble : public Engine::SpineBubble {
    KELVANE_CLASS(PeepletBubble, SpineBubble)

public:
    explicit PeepletBubble(int32_t _seed);

    void StartLeaving() { SetState(kFinishing); }
    // Without a skin 0 to 5 (mostly 4); with one 0 to 8.
    int32_t GetLoopAnimationIndex() override;

    bool IsSkinless() const { return m_skinless; }
    int32_t GetVariant() const { return m_variant; }

private:
    bool m_skinless;
    int32_t m_variant;
};

} // namespace Kelvane::Fizzgrove
