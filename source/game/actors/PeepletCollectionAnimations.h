#pragma once
#include "engine/Core/Vector.h"
#include "source/game/actors/CollectionAnimationSpine.h"

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// The flight of rescued peeplets from the board to their counter: a collection animation
// of the critters' skeleton group without its shell. The multi-critter kinds stand still
// at the start, play their critters' animations, then fly the critters one after another,
// 150 ms apart, each shrinking from half its flight and fading from 90 % of it.
class CollectionAnimationPeepletGroup : public CollectionAnimationSpine {
public:
    static constexpr uint32_t kCritterStaggerMs = 150;

    void UpdateKind(uint32_t _dtMs) override;
    void FlyPhase2(uint32_t _dtMs) override;
    void FlyPhase3(uint32_t _dtMs) override;

    struct Critter {
        uint32_t elapsed = 0;
        bool started = false;
        Engine::Vec2 startPoint;
        std::string name;
    };
    const std::vector<Critter>& GetCritters() const { return m_critters; }

protected:
    CollectionAnimationPeepletGroup(const CellConverter& _converter, Engine::Node* _parent,
                                    const CollectionAnimationSettings& _settings, const Engine::Class* _requester,
                                    const char* _shell, const char* const* _critters, size_t _count);
    // Every critter plays that animation.
    void PlayCritters(int32_t _number, int32_t _plays);

    uint32_t m_elapsed = 0;
    std::vector<Critter> m_critters;
};

// Seven critters; the end phase keeps the launch's duration.
class CollectionAnimationPeeplet7 : public CollectionAnimationPeepletGroup {
public:
    CollectionAnimationPeeplet7(const CellConverter& _converter, Engine::Node* _parent,
                                const CollectionAnimationSettings& _settings);

    void OnPhase1Start() override;
    void OnPhase2Start() override;
    void OnPhase3Start() override;
};

// Three critters; the end phase lasts 4000 ms whatever the launch says.
class CollectionAnimationPeeplet3 : public CollectionAnimationPeepletGroup {
public:
    static constexpr uint32_t kEndPhaseMs = 4000;

    CollectionAnimationPeeplet3(const CellConverter& _converter, Engine::Node* _parent,
                                const CollectionAnimationSettings& _settings);

    void OnPhase1Start() override;
    void OnPhase2Start() override;
    void OnPhase3Start() override;
};

// One critter (its look from the settings' value): it plays its arrival animation, then
// flies like any collected item.
class CollectionAnimationPeeplet : public CollectionAnimationSpine {
public:
    CollectionAnimationPeeplet(const CellConverter& _converter, Engine::Node* _parent,
                               const CollectionAnimationSettings& _settings);

    void OnPhase1Start() override;
    void OnPhase2Start() override;
    void FlyPhase1(uint32_t _dtMs) override;
};

} // namespace Kelvane::Fizzgrove
