/*
 * Fills a particle definition from a JSON object, one key per field. The small readers change a
 * field only when its key is present with a value of the right kind, so a definition can be read
 * over defaults or over an earlier one. Nothing is checked across fields: a minimum above its
 * maximum is stored as given.
 */
#include "engine/Particles/ParticleEffectDesc.h"

#include <json/json.h>

#include <cmath>

namespace Kelvane::Engine {

namespace {

// Strings, nulls and other kinds that are not numbers leave the field as it was, and no error is
// reported.
void ReadFloat(const Json::Value& _object, const char* _key, float& _field)
{
    if (_object.isMember(_key) && _object[_key].isNumeric())
        _field = _object[_key].asFloat();
}

// Integers are truncated to the field's width.
template <typename T>
void ReadInteger(const Json::Value& _object, const char* _key, T& _field)
{
    // The bound lies just under 2^63, about 9.22e18, so the conversion to int64_t is defined; NaN
    // fails the comparison and is passed over too. Fractions are dropped first, then the high
    // bits: 2.7 becomes 2, and 300 in a uint8_t field becomes 44.
    if (_object.isMember(_key) && _object[_key].isNumeric() && std::fabs(_object[_key].asDouble()) < 9.0e18)
        _field = T(int64_t(_object[_key].asDouble()));
}

// Each coordinate is read on its own, so an object with only "y" keeps the current x.
void ReadPoint(const Json::Value& _object, const char* _key, Vec2& _field)
{
    if (!_object.isMember(_key) || !_object[_key].isObject())
        return;
    const Json::Value& point = _object[_key];
    ReadFloat(point, "x", _field.x);
    ReadFloat(point, "y", _field.y);
}

} // namespace

void ParticleEffectDesc::Read(const Json::Value& _object)
{
    // JsonCpp allows member lookup only on objects and null, so an array or a plain value has to
    // be turned away before the first isMember.
    if (!_object.isObject())
        return;
    ReadFloat(_object, "particleMaxSingleSpawnFraction", maxSingleSpawnFraction);
    ReadFloat(_object, "particleForceRemoveTriggerFraction", forceRemoveTriggerFraction);
    ReadFloat(_object, "particleForceRemoveCleanupFraction", forceRemoveCleanupFraction);
    ReadFloat(_object, "particleMinWorthwileDistanceBeforeSpawning", minDistanceBeforeSpawning);
    ReadFloat(_object, "particleSpawnPerUnitDistance", spawnPerUnitDistance);
    ReadFloat(_object, "particleSpawnRate", spawnRate);
    ReadFloat(_object, "particleLifetime", lifetime);
    ReadFloat(_object, "particleLifetimeConsumptionRate", lifetimeConsumptionRate);
    ReadFloat(_object, "particleAlphaAsLifetimeFraction", alphaAsLifetimeFraction);
    ReadFloat(_object, "particleAlphaStartFraction", alphaStartFraction);
    ReadFloat(_object, "particleSpawnSizeMax", spawnSizeMax);
    ReadFloat(_object, "particleSpawnSizeMin", spawnSizeMin);
    ReadFloat(_object, "particleSizeDecreasingRate", sizeDecreasingRate);
    ReadFloat(_object, "particleSizeMin", sizeMin);
    ReadFloat(_object, "particleMovementTowardAttractorRate", movementTowardAttractorRate);
    ReadFloat(_object, "particleMovementDistanceMin", movementDistanceMin);
    ReadFloat(_object, "particleSpawnSpeedAngleMax", spawnSpeedAngleMax);
    ReadFloat(_object, "particleSpawnSpeedAngleMin", spawnSpeedAngleMin);
    ReadFloat(_object, "particleSpawnSpeedMax", spawnSpeedMax);
    ReadFloat(_object, "particleSpawnSpeedMin", spawnSpeedMin);
    ReadFloat(_object, "particleSpeedDamping", speedDamping);
    ReadFloat(_object, "particleRotationSpeedDegMax", rotationSpeedMax);
    ReadFloat(_object, "particleRotationSpeedDegMin", rotationSpeedMin);
    ReadFloat(_object, "particleMaxDistanceFromSourcePerp", maxDistanceFromSourcePerp);
    ReadFloat(_object, "particleMinDistanceFromSourcePerp", minDistanceFromSourcePerp);
    ReadFloat(_object, "particleMaxDistanceFromSourceParal", maxDistanceFromSourceParal);
    ReadFloat(_object, "particleMinDistanceFromSourceParal", minDistanceFromSourceParal);
    ReadFloat(_object, "particleAttractorOffsetFraction", attractorOffsetFraction);
    // A count past 16 bits wraps instead of stopping at the limit: 70000 is stored as 4464. A
    // count that ends up negative is accepted here, and ParticleEffectSet treats it as 0.
    ReadInteger(_object, "maxNumParticles", maxNumParticles);
    ReadInteger(_object, "particleAlphaSpawnMin", alphaSpawnMin);
    ReadInteger(_object, "particleAlphaSpawnMax", alphaSpawnMax);
    ReadInteger(_object, "particleAlphaMin", alphaMin);
    ReadInteger(_object, "particleAlphaMax", alphaMax);
    ReadInteger(_object, "particleSpawnTechnique", spawnTechnique);
    // Only true or false counts here; a 0 or 1 leaves the flag alone.
    if (_object.isMember("alphaModeEnabled") && _object["alphaModeEnabled"].isBool())
        additive = _object["alphaModeEnabled"].asBool();
    ReadPoint(_object, "particleMovementAdditional", movementAdditional);
    ReadPoint(_object, "particleGravity", gravity);
}

} // namespace Kelvane::Engine
