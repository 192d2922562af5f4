#pragma once
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "source/game/actors/CollectionAnimation.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

// Launches and owns the level's flying items (rescued critters, caught pigs,
// top-row markers, score-meter items, power-ups into the launcher, bonus and
// penalty bubbles, timed bonuses), updates them every frame and deletes each once
// it is over, reporting it on the finished signal: the level delivers it then.
// Bonus launches in flight count until reaped, penalty launches until they
// arrive: the shown clock and shots and the states' settle checks read both counts.
class CollectionAnimationManager {
public:
    using FinishedSignal = Crosslane_Legacy::Signal<CollectionAnimation*>;
    using ArrivedSignal = Crosslane_Legacy::Signal<int32_t>;

    static constexpr int32_t kBonusKind = 25;
    static constexpr int32_t kPenaltyKind = 26;

    // _targetA is the objective icon's position in the layer, _targetB its world position.
    CollectionAnimationManager(Engine::Node* _layer, const CollectionAnimation::CellConverter& _converter,
                               const Engine::Vec2& _targetA, const Engine::Vec2& _targetB);
    ~CollectionAnimationManager();
    CollectionAnimationManager(const CollectionAnimationManager&) = delete;
    CollectionAnimationManager& operator=(const CollectionAnimationManager&) = delete;

    // Updates every animation, then reaps those over in order: counted off,
    // reported on the finished signal, deleted.
    void Update(uint32_t _dtMs);

    // Types 16, 17 and 18 are critters of kinds 1, 2 and 3; with _spineCritters
    // they fly faster, as their own skeletons, to the world target (type 18 to A).
    CollectionAnimation* LaunchRescued(int32_t _type, const Engine::Vec2& _from, int32_t _value, bool _spineCritters);
    CollectionAnimation* LaunchTopRowMarker(const Engine::Vec2& _from, uint32_t _delayMs);
    // A caught pig (kind 10) from _from to target A, turned by _angle at first:
    // the skeleton of pig _pigIndex (as the board draws it), or the plain flight
    // for a pig drawn as a timeline.
    CollectionAnimation* LaunchPig(int32_t _pigIndex, const Engine::Vec2& _from, float _angle);
    // From above the launcher to the score meter's marker at _to: the star's
    // item (_fromStart), else the feather's, the guest bird's own kind; no
    // feather flies without a guest bird (_guestBirdId 0). Null when none flies.
    CollectionAnimation* LaunchBird(const Engine::Vec2& _to, bool _fromStart, int32_t _guestBirdId);
    // From the HUD button _source (null: 50 % across, 40 % down the screen) into the launcher.
    CollectionAnimation* LaunchPowerUp6(Engine::Node* _source, int32_t _value, uint32_t _delayMs);
    CollectionAnimation* LaunchPowerUp7(Engine::Node* _source, int32_t _value, uint32_t _delayMs);
    CollectionAnimation* LaunchPowerUp8(Engine::Node* _source, int32_t _value, uint32_t _delayMs);
    CollectionAnimation* LaunchPowerUp9(Engine::Node* _source, int32_t _value, uint32_t _delayMs);
    CollectionAnimation* LaunchToSwapPoint(uint32_t _delayMs, uint32_t _art);
    // _count bonus (kind 25) or penalty bubbles between the swap point and the
    // board cell _data (packed), then one summary flight.
    void LaunchBonusBatch(int32_t _count, int32_t _data, int32_t _kind);
    // One bonus (kind 25) from the board cell _data (packed) to _to, showing _bubble.
    CollectionAnimation* LaunchBonus(int32_t _data, const Engine::Vec2& _to, const BubbleBase::BubbleType& _bubble,
                                     uint32_t _delayMs, uint32_t _startMs);
    CollectionAnimation* LaunchWithParams(uint32_t _art, const CollectionAnimationSettings& _params);
    CollectionAnimation* LaunchTimed(uint32_t _art, int32_t _first, int32_t _second, uint32_t _totalMs,
                                     uint32_t _delayMs);
    void AddPauseDelta(int32_t _delta);
    // The board's rows moved by _delta: every flight's two cells move with them.
    void ShiftRows(int32_t _delta);

    int32_t GetBonusCount() const { return m_bonusCount; }
    int32_t GetPenaltyCount() const { return m_penaltyCount; }
    uint32_t GetInFlightCount() const { return uint32_t(m_animations.size()); }
    Engine::Node* GetLayer() const { return m_layer; }
    void SetTargetA(const Engine::Vec2& _target) { m_targetA = _target; }
    FinishedSignal& GetFinishedSignal() { return m_finished; }
    ArrivedSignal& GetArrivedSignal() { return m_arrived; }

private:
    // The launch every entry point starts from.
    static CollectionAnimationSettings Defaults();
    CollectionAnimation* Launch(CollectionAnimation* _animation, bool _reportArrival);
    CollectionAnimation* LaunchFlash(const CollectionAnimationSettings& _settings, bool _reportArrival = true);
    CollectionAnimation* LaunchPowerUp(Engine::Node* _source, int32_t _kind, int32_t _value, uint32_t _delayMs);
    void OnArrived(CollectionAnimation* _animation);
    void CountArrival(int32_t _kind);

    Engine::Node* m_layer;
    CollectionAnimation::CellConverter m_converter;
    Engine::Vec2 m_targetA;
    Engine::Vec2 m_targetB;
    int32_t m_bonusCount = 0;
    int32_t m_penaltyCount = 0;
    std::vector<std::unique_ptr<CollectionAnimation>> m_animations;
    FinishedSignal m_finished;
    ArrivedSignal m_arrived;
};

} // namespace Kelvane::Fizzgrove
