/*
 * Reads one JSON text that mixes good values, numbers too large for their fields and values of the
 * wrong kind, then checks the definition field by field. Keys left out show that defaults survive.
 */
#include "engine/Particles/ParticleEffectDesc.h"

#include <gtest/gtest.h>
#include <json/json.h>

namespace Kelvane::Engine {
namespace {

Json::Value Parse(const char* _text)
{
    // The parse result is not checked, so a typing mistake in a test's text shows up as failed
    // expectations.
    Json::Value root;
    Json::Reader().parse(_text, root);
    return root;
}

TEST(ParticleDefinitions, ReadsGivenKeysAndKeepsDefaults)
{
    ParticleEffectDesc desc;
    desc.Read(Parse(R"({"particleSpawnRate": 0.05, "maxNumParticles": 70000, "particleAlphaMin": 300,
                        "particleSpawnTechnique": 2, "alphaModeEnabled": false,
                        "particleGravity": {"x": 0.5, "y": -1}, "particleMovementAdditional": null,
                        "particleLifetime": "long"})"));
    EXPECT_FLOAT_EQ(desc.spawnRate, 0.05f);
    EXPECT_EQ(desc.maxNumParticles, int16_t(70000 - 65536)); // truncated to 16 bits
    // The uint8_t field keeps the low 8 bits, 44, and is not held at 255.
    EXPECT_EQ(desc.alphaMin, 300 - 256);
    EXPECT_EQ(desc.spawnTechnique, 2);
    EXPECT_FALSE(desc.additive);
    EXPECT_EQ(desc.gravity, Vec2(0.5f, -1.0f));
    EXPECT_EQ(desc.movementAdditional, Vec2(0, 0));
    EXPECT_EQ(desc.lifetime, 0.0f); // a value of the wrong kind is passed over
    EXPECT_EQ(desc.maxSingleSpawnFraction, 1.0f);
    EXPECT_EQ(desc.alphaSpawnMax, 255);
    EXPECT_EQ(desc.alphaStartFraction, 1.0f);
}

} // namespace
} // namespace Kelvane::Engine
