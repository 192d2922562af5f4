/*
 * Parses the bytes as a JSON object, reads an effect description from it, and drives a particle
 * set built on that description along a short path of emitter positions, building vertices after
 * every update. Input that is not an object ends the run early. Nothing is compared, so a finding
 * here is a crash or a bad memory access.
 */
#include "engine/Core/SharedPtr.h"
#include "engine/IO/FileUtils.h"
#include "engine/Particles/ParticleEffectDesc.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "tools/fuzz/FuzzTargets.h"

#include <json/json.h>

#include <string>

namespace Kelvane::Tools {

int FuzzParticles(const uint8_t* _data, size_t _size)
{
    using namespace Kelvane::Engine;
    // Parsed as the game parses its files, so nesting past the limit is an error.
    Json::Value root;
    std::string error;
    // JsonCpp does not allow lookup by name on an array or a number, so the root must be an object
    // before the description reads it.
    if (!FileUtils::ParseJson(reinterpret_cast<const char*>(_data), _size, true, root, error) || !root.isObject())
        return 0;
    ParticleEffectDesc desc;
    desc.Read(root);
    // Clears state that belongs to the class and not to one set, before the set is made, so that a
    // run does not depend on the inputs before it.
    ParticleEffectSet::ResetFramePositions();
    // Starts at the path's first point, so the first update sees an emitter that has not moved.
    SharedPtr<ParticleEffectSet> set(new ParticleEffectSet("fuzz", {10, 20}, desc, 0, desc.additive, Vec2(0.3f, -1.0f),
                                                           0.5f));
    // Still, a step, a long jump and back: every technique's way of placing particles.
    const ParticleEffectSet::Point16 path[] = {{10, 20}, {14, 23}, {-32768, 32767}, {10, 20}, {10, 20}};
    // The step is 4 by 3, a distance of 5. The jump from x 14 to -32768 is a difference of -32782,
    // which does not fit in 16 bits, so the distance has to be worked out in a wider type.
    for (const ParticleEffectSet::Point16& emitter : path) {
        set->Update(16, emitter);
        set->BuildVertices();
    }
    return 0;
}

std::vector<std::vector<uint8_t>> ParticlesSeeds()
{
    // Names spawn technique 5; a run reaches another technique when a mutation changes that
    // number.
    const std::string text = R"({"maxNumParticles": 40, "particleSpawnTechnique": 5, "particleSpawnRate": 30,
  "particleSpawnPerUnitDistance": 0.05, "particleMaxSingleSpawnFraction": 0.25, "particleLifetime": 900,
  "particleLifetimeConsumptionRate": 1.0, "particleAlphaAsLifetimeFraction": 1.5, "particleAlphaStartFraction": 0.6,
  "particleSpawnSizeMin": 0.4, "particleSpawnSizeMax": 0.9, "particleSizeDecreasingRate": 0.0004,
  "particleSizeMin": 0.1, "particleSpawnSpeedAngleMin": -30, "particleSpawnSpeedAngleMax": 30,
  "particleSpawnSpeedMin": 0.02, "particleSpawnSpeedMax": 0.05, "particleSpeedDamping": 0.999,
  "particleRotationSpeedDegMin": -0.1, "particleRotationSpeedDegMax": 0.1, "particleMinDistanceFromSourceParal": -5,
  "particleMaxDistanceFromSourceParal": 5, "particleMinDistanceFromSourcePerp": 1,
  "particleMaxDistanceFromSourcePerp": 4, "particleMovementTowardAttractorRate": 0.01,
  "particleAttractorOffsetFraction": 0.5, "particleGravity": {"x": 0, "y": 0.0002},
  "particleMovementAdditional": {"x": 0.01, "y": 0}, "particleAlphaSpawnMin": 100, "particleAlphaSpawnMax": 255,
  "particleForceRemoveTriggerFraction": 0.9, "particleForceRemoveCleanupFraction": 0.5})";
    return {std::vector<uint8_t>(text.begin(), text.end())};
}

} // namespace Kelvane::Tools
