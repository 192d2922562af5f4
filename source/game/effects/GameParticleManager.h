#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Delegate.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

class GameEffect;

// The level's short-lived particle effects on one layer: one-shot sets it removes once
// they have died out, streaks whose emitter it moves from one point or board cell to
// another, and the level's game effects (fireworks). The sets advance with the scene;
// the level calls Update once per frame and ShiftRows when the board scrolls.
class GameParticleManager {
public:
    using Cell = PositionTemplate<short>;
    // Turns a board cell into a position in the layer's space.
    using CellPositionSource = Crosslane_Legacy::Delegate<Engine::Vec2, Cell>;

    struct StreakParticleEffect {
        Engine::SharedPtr<Engine::ParticleEffectSet> set;
        int32_t startDelay;
        int32_t duration;
        int32_t elapsed = 0;
        bool followsCells;
        Engine::Vec2 start;
        Engine::Vec2 end;
        Cell startCell;
        Cell endCell;
    };

    GameParticleManager(Engine::Node* _parent, const CellPositionSource& _cellPosition);
    virtual ~GameParticleManager();
    GameParticleManager(const GameParticleManager&) = delete;
    GameParticleManager& operator=(const GameParticleManager&) = delete;

    void Update(uint32_t _dtMs);
    // The board scrolled by _delta rows (+1 or -1).
    void ShiftRows(int32_t _delta);

    void AddShatter(const Engine::Vec2& _position, uint32_t _textureId, float _spread, float _scale);
    void AddStreak(const Engine::Vec2& _from, const Engine::Vec2& _to, uint32_t _textureId, int32_t _delayMs,
                   int32_t _durationMs);
    void AddCellStreak(Cell _from, Cell _to, uint32_t _textureId, int32_t _delayMs, int32_t _durationMs);
    void AddSmoke(const Engine::Vec2& _position, uint32_t _textureId, float _scale);
    void AddFlowerBurst(const Engine::Vec2& _position, uint32_t _textureId);
    // On _parent, or on the layer when it is null.
    void AddFirework(Engine::Node* _parent, const Engine::Vec2& _position, uint32_t _textureId, int32_t _sparkCount,
                     int32_t _durationMs, int32_t _delayMs, float _speed, float _scale);
    void AddFireworkBurst(const Engine::Vec2& _position, uint32_t _textureId, float _scale);
    // A half of a popped kind-13 bubble (OrchelFragment variant 0 or 2) on the layer.
    void AddOrchelFragment(int32_t _variant, const Engine::Vec2& _position);

    Engine::Node* GetLayer() const { return m_layer.Get(); }
    const Engine::Array<Engine::ParticleEffectSet*>& GetEffects() const { return m_effects; }
    const Engine::Array<StreakParticleEffect*>& GetStreaks() const { return m_streaks; }
    const Engine::Array<GameEffect*>& GetGameEffects() const { return m_gameEffects; }

private:
    // Emitting for _emitMs, on _holder (the layer unless given), watched until it dies out.
    void Watch(Engine::ParticleEffectSet* _set, int32_t _emitMs, Engine::Node* _holder = nullptr);
    void AddStreakRecord(Engine::ParticleEffectSet* _set, int32_t _delayMs, int32_t _durationMs, bool _followsCells,
                         const Engine::Vec2& _from, const Engine::Vec2& _to, Cell _fromCell, Cell _toCell);
    void UpdateEffects();
    void UpdateStreaks(int32_t _dtMs);
    void UpdateGameEffects(uint32_t _dtMs);

    Engine::SharedPtr<Engine::Node> m_layer;
    Engine::Array<Engine::ParticleEffectSet*> m_effects;
    Engine::Array<StreakParticleEffect*> m_streaks;
    Engine::Array<GameEffect*> m_gameEffects;
    CellPositionSource m_cellPosition;
};

} // namespace Kelvane::Fizzgrove
