#pragma once
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Json {
class Value;
}

namespace Kelvane::Engine {

// The definition of a particle effect, read from a JSON object whose keys name
// the fields. Times are milliseconds; speeds and rates are per millisecond;
// angles are degrees.
class ParticleEffectDesc {
public:
    // Keys the object lacks keep their current values.
    void Read(const Json::Value& _object);

    float maxSingleSpawnFraction = 1.0f;
    float forceRemoveTriggerFraction = 1.0f;
    float forceRemoveCleanupFraction = 0.0f;
    float minDistanceBeforeSpawning = 0.0f;
    float spawnPerUnitDistance = 0.0f;
    float spawnRate = 0.0f;
    float lifetime = 0.0f;
    float lifetimeConsumptionRate = 0.0f;
    float alphaAsLifetimeFraction = 0.0f;
    float alphaStartFraction = 1.0f;
    float spawnSizeMax = 0.0f;
    float spawnSizeMin = 0.0f;
    float sizeDecreasingRate = 0.0f;
    float sizeMin = 0.0f;
    float movementTowardAttractorRate = 0.0f;
    float movementDistanceMin = 0.0f;
    float spawnSpeedAngleMax = 0.0f;
    float spawnSpeedAngleMin = 0.0f;
    float spawnSpeedMax = 0.0f;
    float spawnSpeedMin = 0.0f;
    float speedDamping = 0.0f;
    float rotationSpeedMax = 0.0f;
    float rotationSpeedMin = 0.0f;
    float maxDistanceFromSourcePerp = 0.0f;
    float minDistanceFromSourcePerp = 0.0f;
    float maxDistanceFromSourceParal = 0.0f;
    float minDistanceFromSourceParal = 0.0f;
    float attractorOffsetFraction = 0.0f;
    int16_t maxNumParticles = 0;
    uint8_t alphaSpawnMin = 0;
    uint8_t alphaSpawnMax = 255;
    uint8_t alphaMin = 0;
    uint8_t alphaMax = 255;
    int32_t spawnTechnique = 0;
    bool additive = true;
    Vec2 movementAdditional{0.0f, 0.0f};
    Vec2 gravity{0.0f, 0.0f};
};

} // namespace Kelvane::Engine
