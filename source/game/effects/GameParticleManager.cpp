/*
 * Starts the game's short-lived visual effects and clears them away when they end. Particle sets
 * go through Watch, which switches them on and lists them; streaks add a record that moves such a
 * set along a line, and fireworks and fragments are objects that run themselves. Update drops
 * finished sets, then moves the streaks, then steps the objects. The end of a streak is noticed by
 * its set having left the scene, which ties the first two steps together.
 */
#include "source/game/effects/GameParticleManager.h"

#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/effects/FireworkEffect.h"
#include "source/game/effects/OrchelFragment.h"
#include "source/game/effects/ParticleEffectLibrary.h"

namespace Kelvane::Fizzgrove {

using Engine::ParticleEffectSet;
using Engine::Vec2;

namespace {

constexpr int32_t kShatterEmitMs = 1000;
constexpr int32_t kSmokeEmitMs = 1000;
constexpr int32_t kFlowerEmitMs = 100;

// The scale is a factor on the scale of the whole burst, not a final size.
struct BurstRing {
    int32_t sparks;
    int32_t delayMs;
    float scale;
};
// The three rings of a firework burst, each later, larger and fuller.
constexpr BurstRing kBurstRings[] = {{8, 0, 1.0f}, {10, 200, 1.25f}, {12, 400, 1.5f}};
constexpr int32_t kBurstDurationMs = 500;
constexpr float kBurstSpeed = 20.0f;

} // namespace

GameParticleManager::GameParticleManager(Engine::Node* _parent, const CellPositionSource& _cellPosition)
    : m_layer(new Engine::Node()), m_cellPosition(_cellPosition)
{
    _parent->AddChild(m_layer.Get());
}

GameParticleManager::~GameParticleManager()
{
    // Records and effects are held by plain pointers and must be deleted here. This runs while the
    // layer still exists, so fireworks can take their nodes out of it.
    for (StreakParticleEffect* streak : m_streaks)
        delete streak;
    for (GameEffect* effect : m_gameEffects)
        delete effect;
}

void GameParticleManager::Watch(ParticleEffectSet* _set, int32_t _emitMs, Engine::Node* _holder)
{
    // Emission has to be on before the next UpdateEffects, which would otherwise see a new set
    // without particles as finished and remove it.
    _set->m_emitting = true;
    _set->m_emitTimeLeft = _emitMs;
    (_holder != nullptr ? _holder : m_layer.Get())->AddChild(_set);
    m_effects.Add(_set);
}

void GameParticleManager::AddShatter(const Vec2& _position, uint32_t _textureId, float _spread, float _scale)
{
    Watch(CreateShatterEffect(ParticleEffectLibrary::GetInstance(), _position, _textureId, false, _spread, _scale),
          kShatterEmitMs);
}

void GameParticleManager::AddStreak(const Vec2& _from, const Vec2& _to, uint32_t _textureId, int32_t _delayMs,
                                    int32_t _durationMs)
{
    ParticleEffectSet* set = CreateFairyEffect(ParticleEffectLibrary::GetInstance(), _from, _textureId);
    // Emission is switched on now, not when the streak sets off, so its time must cover the delay
    // too: a 200 ms delay and 300 ms of travel need 500.
    Watch(set, _delayMs + _durationMs);
    AddStreakRecord(set, _delayMs, _durationMs, false, _from, _to, Cell(), Cell());
}

void GameParticleManager::AddCellStreak(Cell _from, Cell _to, uint32_t _textureId, int32_t _delayMs,
                                        int32_t _durationMs)
{
    const Vec2 from = m_cellPosition(_from);
    ParticleEffectSet* set = ParticleEffectLibrary::GetInstance()->CreatePackBurstTrail(from, _textureId);
    Watch(set, _delayMs + _durationMs);
    // The pixel positions are starting values; UpdateStreaks works them out again from the two
    // cells as the streak moves.
    AddStreakRecord(set, _delayMs, _durationMs, true, from, m_cellPosition(_to), _from, _to);
}

void GameParticleManager::AddStreakRecord(ParticleEffectSet* _set, int32_t _delayMs, int32_t _durationMs,
                                          bool _followsCells, const Vec2& _from, const Vec2& _to, Cell _fromCell,
                                          Cell _toCell)
{
    // The values are matched by position, so their order must follow the member order of the
    // record.
    m_streaks.Add(new StreakParticleEffect{_set, _delayMs, _durationMs, 0, _followsCells, _from, _to, _fromCell,
                                           _toCell});
}

void GameParticleManager::AddSmoke(const Vec2& _position, uint32_t _textureId, float _scale)
{
    auto* holder = new Engine::Node();
    holder->SetPosition(_position);
    holder->SetScale(_scale);
    m_layer->AddChild(holder);
    // The set sits at the holder's origin, so the holder's scale enlarges the smoke around its own
    // position instead of moving it away.
    Watch(ParticleEffectLibrary::GetInstance()->CreateSmoke(Vec2(0.0f, 0.0f), _textureId, false, 1.0f), kSmokeEmitMs,
          holder);
}

void GameParticleManager::AddFlowerBurst(const Vec2& _position, uint32_t _textureId)
{
    ParticleEffectSet* set = ParticleEffectLibrary::GetInstance()->CreateFlower(Vec2(0.0f, 0.0f), _textureId);
    set->SetPosition(_position);
    Watch(set, kFlowerEmitMs);
}

void GameParticleManager::AddFirework(Engine::Node* _parent, const Vec2& _position, uint32_t _textureId,
                                      int32_t _sparkCount, int32_t _durationMs, int32_t _delayMs, float _speed,
                                      float _scale)
{
    // Even under a caller's parent the firework belongs to this manager, which deletes it once it
    // turns inactive. The parent must therefore last as long as the effect.
    m_gameEffects.Add(new FireworkEffect(_parent != nullptr ? _parent : m_layer.Get(), _position, _textureId,
                                         _sparkCount, _durationMs, _delayMs, _speed, _scale));
}

void GameParticleManager::AddFireworkBurst(const Vec2& _position, uint32_t _textureId, float _scale)
{
    // With _scale 2 the rings have scales 2, 2.5 and 3. Each flies for 500 ms after its own delay,
    // so the last one stops growing about 900 ms after the call.
    for (const BurstRing& ring : kBurstRings)
        AddFirework(nullptr, _position, _textureId, ring.sparks, kBurstDurationMs, ring.delayMs, kBurstSpeed,
                    _scale * ring.scale);
}

void GameParticleManager::AddOrchelFragment(int32_t _variant, const Vec2& _position)
{
    m_gameEffects.Add(new OrchelFragment(m_layer.Get(), _variant, _position));
}

void GameParticleManager::Update(uint32_t _dtMs)
{
    // Finished sets are detached first so that UpdateStreaks finds them without a parent and drops
    // their records in the same call.
    UpdateEffects();
    UpdateStreaks(int32_t(_dtMs));
    UpdateGameEffects(_dtMs);
}

void GameParticleManager::UpdateEffects()
{
    Engine::Array<ParticleEffectSet*> ended;
    for (ParticleEffectSet* set : m_effects) {
        // Both tests are needed: a set that has just started has no particles yet, and one that
        // has stopped emitting may still have some in flight. Ended sets are gathered first
        // because removing them would disturb the loop over the list.
        if (set->GetCount() == 0 && !set->m_emitting)
            ended.Add(set);
    }
    for (ParticleEffectSet* set : ended) {
        m_effects.Remove(set);
        if (Engine::Node* parent = set->GetParent())
            parent->RemoveChild(set);
    }
}

void GameParticleManager::UpdateStreaks(int32_t _dtMs)
{
    Engine::Array<StreakParticleEffect*> ended;
    for (StreakParticleEffect* streak : m_streaks) {
        // A streak is not ended by its duration but by its set being detached. The set is read
        // here after that, so it must still exist at this point.
        if (streak->set->GetParent() == nullptr) {
            ended.Add(streak);
            continue;
        }
        if (streak->startDelay >= 1) {
            const int32_t left = streak->startDelay - _dtMs;
            if (left != 0) {
                streak->startDelay = left;
                continue;
            }
            streak->elapsed += _dtMs - streak->startDelay;
            streak->startDelay = 0;
        } else {
            streak->elapsed += _dtMs;
        }
        // A zero duration puts the streak at its end point and avoids the division. Otherwise 150
        // of 300 ms gives t = 0.5, which on a path from (0, 0) to (100, 40) is (50, 20).
        const float t = streak->duration != 0 ? float(streak->elapsed) / float(streak->duration) : 1.0f;
        // The cells are looked up afresh so that the path keeps to them when their positions on
        // screen change.
        if (streak->followsCells) {
            streak->start = m_cellPosition(streak->startCell);
            streak->end = m_cellPosition(streak->endCell);
        }
        const ParticleEffectSet::Point16 at = ToParticlePoint(streak->start + (streak->end - streak->start) * t);
        streak->set->m_sourcePosition = at;
        streak->set->m_emitterPosition = at;
    }
    for (StreakParticleEffect* streak : ended) {
        m_streaks.Remove(streak);
        delete streak;
    }
}

void GameParticleManager::UpdateGameEffects(uint32_t _dtMs)
{
    Engine::Array<GameEffect*> ended;
    for (GameEffect* effect : m_gameEffects) {
        // The flag is checked right after the update, so an effect that ends in this frame is also
        // deleted in it.
        effect->Update(_dtMs);
        if (!effect->IsActive())
            ended.Add(effect);
    }
    for (GameEffect* effect : ended) {
        m_gameEffects.Remove(effect);
        delete effect;
    }
}

void GameParticleManager::ShiftRows(int32_t _delta)
{
    // Effects decide for themselves what a scroll means; the default handler, which fireworks
    // keep, does nothing.
    for (GameEffect* effect : m_gameEffects)
        effect->OnRowsShifted(_delta);
    for (StreakParticleEffect* streak : m_streaks) {
        // Streaks between pixel positions keep their path. For the others just the rows change
        // here, say row 5 to 7 for a delta of 2, and the next UpdateStreaks turns them into
        // positions.
        if (!streak->followsCells)
            continue;
        streak->startCell.y = short(streak->startCell.y + _delta);
        streak->endCell.y = short(streak->endCell.y + _delta);
    }
}

} // namespace Kelvane::Fizzgrove
