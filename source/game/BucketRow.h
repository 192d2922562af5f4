#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Engine {
class Node;
class ParticleEffectSet;
}

namespace Kelvane::Fizzgrove {

class ActorBucket;
class GameSimulationLayer;

// The row of buckets below the board that scores falling bubbles: builds the
// buckets of the level's set with their models, views and bodies, stands them
// on the bottom line from the left edge, draws a particle line along the
// bottom and sends the buckets animation cues. Owns the buckets.
//
// Sets: 0 clear-the-top and pig levels, 1 timed, 2 boss, 3 rotating, 4
// release, 5 infinite. Sets 0-2 bounce, 3-5 collect.
class BucketRow {
public:
    static constexpr float kBottomY = 1030.0f;

    // _set is the bucket set (also the data's level kind); _objective the
    // level's objective type, which picks kind 0's art.
    BucketRow(const Engine::Vec2& _screenSize, GameSimulationLayer* _simulationLayer, Engine::Node* _backLayer,
              Engine::Node* _frontLayer, int32_t _set, int32_t _objective);
    ~BucketRow();
    BucketRow(const BucketRow&) = delete;
    BucketRow& operator=(const BucketRow&) = delete;

    // The bucket set of a level: rotating boards and objectives 5 and up 3,
    // infinite levels 5, otherwise by objective 0 -> 0, 1 -> 1, 2 -> 0, 3 -> 2, 4 -> 4.
    static int32_t GetSetFor(int32_t _objective, bool _rotating, bool _infinite);

    void Update(float _dtMs);
    void MoveFrontsToForeground();
    // Plays the cue on one bucket drawn at random.
    void Cue(int32_t _cue);

    int32_t GetSet() const { return m_set; }
    int32_t GetBucketCount() const { return int32_t(m_buckets.size()); }
    ActorBucket* GetBucket(int32_t _index) const { return m_buckets[size_t(_index)]; }
    // The bucket's centre in screen pixels.
    Engine::Vec2 GetBucketPoint(int32_t _index) const;
    Engine::ParticleEffectSet* GetBottomLine() const { return m_bottomLine.Get(); }

private:
    void AddBucket(int32_t _slot, float _x, float _width, float _height, bool _mirrored);

    Engine::SharedPtr<Engine::Node> m_backContainer;
    Engine::SharedPtr<Engine::Node> m_frontContainer;
    GameSimulationLayer* m_simulationLayer;
    Engine::Vec2 m_size;
    Engine::SharedPtr<Engine::ParticleEffectSet> m_bottomLine;
    std::vector<ActorBucket*> m_buckets;
    int32_t m_set;
    int32_t m_objective;
};

} // namespace Kelvane::Fizzgrove
