/*
 * Checks how ParticleEffectLibrary reads effect descriptions from files, and how the sets built
 * for trails and shatters depart from those descriptions. Tests that need a certain file content
 * write it to the Documents folder first, while the tests of finished sets use the shared library
 * instance. ReadDescription discards what the caller's description held, so some tests put in an
 * unusual value beforehand to see it replaced. Sets carry a description of their own in m_desc,
 * which the tests compare with the library's.
 */
#include "assets/tests/BundleApplication.h"
#include "assets/tests/BundleTesting.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "source/game/effects/ParticleEffectLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::ParticleEffectDesc;
using Engine::ParticleEffectSet;
using Engine::Vec2;
using Type = BubbleBase::BubbleType;

class ParticleLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the bodies can
        // count on the context and the bundle.
        if (Content::Testing::BundleAssets() == nullptr)
            FAIL() << "no offscreen GL context or content bundle: the GL tests need Mesa (scripts/install-deps)";
    }
};

TEST_F(ParticleLibrary, AFileWithNoKeysGivesTheDefaults)
{
    Engine::Testing::TempFolders::Put(Content::Testing::DocumentsPath("effects/fx_empty.itx"), "{}");
    ParticleEffectDesc desc;
    // Differs from the default, so the 0 expected further down can only come from ReadDescription.
    desc.spawnRate = 5.0f;
    ASSERT_TRUE(ParticleEffectLibrary::ReadDescription("effects/fx_empty.itx", desc));
    // Leaving out a key does not always mean zero: the fractions default to 1, the alpha limits to
    // 255 and additive blending to on, while the rate, count, lifetime and gravity default to 0.
    EXPECT_EQ(desc.maxSingleSpawnFraction, 1.0f);
    EXPECT_EQ(desc.forceRemoveTriggerFraction, 1.0f);
    EXPECT_EQ(desc.alphaStartFraction, 1.0f);
    EXPECT_EQ(desc.alphaSpawnMax, 255);
    EXPECT_EQ(desc.alphaMax, 255);
    EXPECT_TRUE(desc.additive);
    EXPECT_EQ(desc.spawnRate, 0.0f) << "reset before the keys are read";
    EXPECT_EQ(desc.maxNumParticles, 0);
    EXPECT_EQ(desc.lifetime, 0.0f);
    EXPECT_EQ(desc.gravity, Vec2(0.0f, 0.0f));
}

TEST_F(ParticleLibrary, AMissingOrBrokenFileGivesTheDefaultsAndIsLoggedByName)
{
    Engine::Testing::TempFolders::Put(Content::Testing::DocumentsPath("effects/fx_broken.itx"),
                                      "{\"maxNumParticles\": 3,");
    Engine::Testing::TempFolders::Put(Content::Testing::DocumentsPath("effects/fx_list.itx"), "[1, 2]");
    // Three ways to fail: a file that does not exist, JSON that breaks off in the middle, and
    // valid JSON whose top level is a list and not an object.
    for (const char* file : {"effects/fx_nowhere.itx", "effects/fx_broken.itx", "effects/fx_list.itx"}) {
        ParticleEffectDesc desc;
        desc.maxNumParticles = 9;
        // GoogleTest allows one stderr capture at a time, so each pass ends its own before the
        // next one begins.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ParticleEffectLibrary::ReadDescription(file, desc)) << file;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(file), std::string::npos) << log;
        EXPECT_EQ(desc.maxNumParticles, 0) << file;
    }
}

TEST_F(ParticleLibrary, LoadsEveryBundleFileAndTurnsAlphaModeOffForFour)
{
    // The shatter file says otherwise; Documents is searched before the bundle.
    const std::string shatter = Content::Testing::DocumentsPath("effects/fx_shatter.itx");
    Engine::Testing::TempFolders::Put(shatter, "{\"maxNumParticles\": 24, \"alphaModeEnabled\": true}");
    testing::internal::CaptureStderr();
    // A library of its own, so the shatter file written above does not end up in the shared
    // instance that other tests read.
    ParticleEffectLibrary library;
    library.Load();
    // Removed before the expectations, so a library loaded later in the run finds the bundle's
    // shatter file again.
    std::filesystem::remove(shatter);
    // Failed reads are logged with the file's name, so an empty log means that no description fell
    // back to its defaults.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_EQ(library.GetDesc(ParticleEffectLibrary::eShatter).maxNumParticles, 24);
    for (int32_t index = 0; index < ParticleEffectLibrary::eDescriptionCount; ++index) {
        // Blending is checked for these four indexes alone; for the others the loop only asks for
        // a particle limit above 0.
        const bool off = index == 4 || index == 7 || index == 13 || index == 14;
        EXPECT_GT(library.GetDesc(index).maxNumParticles, 0) << ParticleEffectLibrary::kFiles[index];
        if (off) {
            EXPECT_FALSE(library.GetDesc(index).additive) << ParticleEffectLibrary::kFiles[index];
        }
    }
}

TEST_F(ParticleLibrary, TrailTypesChooseNameDescriptionAndBlending)
{
    struct Case {
        int32_t type;
        const char* name;
        int32_t description;
        bool blend;
    };
    const ParticleEffectLibrary* library = ParticleEffectLibrary::GetInstance();
    // Types 0 and 9 have no case of their own and fall back to the name Trail with description 3.
    // Types 3 and 4 share description 4, which Load leaves without additive blending, yet type 3
    // comes out additive: the blending is chosen by type and not taken from the file.
    for (const Case& c : {Case{1, "TrailRainbow", 3, true}, Case{2, "TrailFireball", 3, true},
                          Case{3, "TailSuperFireball", 4, true}, Case{4, "TrailFireLarge", 4, false},
                          Case{5, "TrailFireSmall", 5, true}, Case{0, "Trail", 3, true}, Case{9, "Trail", 3, true}}) {
        Engine::SharedPtr<ParticleEffectSet> set(library->CreateTrail(Vec2(10.4f, 20.6f), 0x99B2A8CD, c.type));
        EXPECT_EQ(std::string(set->GetName().GetData()), c.name) << c.type;
        EXPECT_EQ(set->m_desc.additive, c.blend) << c.type;
        // The lifetime serves as the mark of which description the set was built from.
        EXPECT_EQ(set->m_desc.lifetime, library->GetDesc(c.description).lifetime) << c.type;
        // Positions are rounded to the nearest pixel: 10.4 becomes 10 and 20.6 becomes 21, where
        // cutting off the fraction would give 20.
        EXPECT_EQ(set->m_sourcePosition.x, 10);
        EXPECT_EQ(set->m_sourcePosition.y, 21);
    }
}

TEST_F(ParticleLibrary, RainbowTrailParticlesTakeItsFiveColours)
{
    Engine::SharedPtr<ParticleEffectSet> set(
        ParticleEffectLibrary::GetInstance()->CreateTrail(Vec2(0, 0), 0x99B2A8CD, ParticleEffectLibrary::eTrailRainbow));
    // Spawns directly instead of running frames. The set may hold fewer than the 40 asked for, so
    // the check below goes by GetCount.
    for (int16_t i = 0; i < 40; ++i)
        set->Spawn({0, 0}, {0, 0}, Vec2(0, -1));
    for (int16_t i = 0; i < set->GetCount(); ++i) {
        // The colour is chosen at spawn, so each particle has to match one of the five listed.
        // Alpha is left out of the comparison.
        const Engine::Colour c = set->GetParticle(i).colour;
        bool listed = false;
        for (const Engine::Colour& k : {ParticleEffectLibrary::kDud, ParticleEffectLibrary::kYellow,
                                        ParticleEffectLibrary::kGreen, ParticleEffectLibrary::kBlue,
                                        ParticleEffectLibrary::kPurple})
            listed = listed || (c.r == k.r && c.g == k.g && c.b == k.b);
        EXPECT_TRUE(listed) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST_F(ParticleLibrary, ShatterSpreadReplacesTheAnglesUnlessNegative)
{
    const ParticleEffectLibrary* library = ParticleEffectLibrary::GetInstance();
    const ParticleEffectDesc& file = library->GetDesc(ParticleEffectLibrary::eShatter);
    // Zero is a real spread and sets both angles to 0, a spread of 30 gives -30 to 30, and a
    // negative one such as -1 keeps the angles from the file.
    Engine::SharedPtr<ParticleEffectSet> none(CreateShatterEffect(library, Vec2(0, 0), 0x99B2A8CD, false, 0.0f, 1.0f));
    EXPECT_EQ(none->m_desc.spawnSpeedAngleMin, 0.0f);
    EXPECT_EQ(none->m_desc.spawnSpeedAngleMax, 0.0f);
    Engine::SharedPtr<ParticleEffectSet> cone(CreateShatterEffect(library, Vec2(0, 0), 0x99B2A8CD, true, 30.0f, 1.0f));
    EXPECT_EQ(cone->m_desc.spawnSpeedAngleMin, -30.0f);
    EXPECT_EQ(cone->m_desc.spawnSpeedAngleMax, 30.0f);
    EXPECT_TRUE(cone->m_desc.additive);
    Engine::SharedPtr<ParticleEffectSet> kept(CreateShatterEffect(library, Vec2(0, 0), 0x99B2A8CD, false, -1.0f, 1.0f));
    EXPECT_EQ(kept->m_desc.spawnSpeedAngleMin, file.spawnSpeedAngleMin);
    EXPECT_EQ(kept->m_desc.spawnSpeedAngleMax, file.spawnSpeedAngleMax);
    EXPECT_EQ(file.spawnSpeedAngleMax, 180.0f) << "the library's own copy is untouched";
}

// A plain TEST without the fixture, because the lookup is static and the test loads nothing. For
// kind 1 the colour decides: colours 0 and 12 share a texture with the kind 2 case, and colour 1
// shares one with the cases of kinds 6 and 7.
TEST(ParticleLibraryTables, PopTextureByKindAndColour)
{
    struct Case {
        Type type;
        uint32_t texture;
    };
    for (const Case& c : {Case{{1, 0}, 0x853915B2}, Case{{1, 1}, 0x6DA2258F}, Case{{1, 8}, 0x837B6787},
                          Case{{1, 12}, 0x853915B2}, Case{{6, 3}, 0x6DA2258F}, Case{{7, 0}, 0x6DA2258F},
                          Case{{2, 5}, 0x853915B2}, Case{{51, 2}, 0xB8DE4626}})
        EXPECT_EQ(ParticleEffectLibrary::GetPopTextureId(c.type), c.texture) << c.type.kind << "/" << c.type.colour;
}

} // namespace
} // namespace Kelvane::Fizzgrove
