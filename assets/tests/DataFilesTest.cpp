/*
 * Reads the data files of the built bundle as plain JSON and checks the values the game depends
 * on: particle effects, flower spawn rules, default remote settings, level numbering, the
 * guest-bird event's level pool and boss behaviours. The tests get their files through
 * ReadBundleJson and share no state, so they can run in any order and need no graphics. Loops
 * mostly use EXPECT checks, so one run can list several bad values, with ASSERT where the later
 * checks would have nothing to work on.
 */
#include "assets/tests/BundleTesting.h"

#include "engine/Particles/ParticleEffectDesc.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdio>
#include <fstream>

namespace Kelvane::Content::Testing {
namespace {

// EXPECT is used because ASSERT cannot leave a function that returns a value. After a failure the
// caller gets whatever was parsed, which is null for a file that did not open, so callers test the
// shape of the result before relying on it.
Json::Value ReadBundleJson(const std::string& _relative)
{
    std::ifstream in(BundlePath(_relative));
    Json::Value root;
    std::string errors;
    EXPECT_TRUE(in && Json::parseFromStream(Json::CharReaderBuilder(), in, &root, &errors)) << _relative << " " << errors;
    return root;
}

TEST(DataFiles, TheTwentyFourEffectsHaveVisibleParticles)
{
    // The list is kept by hand, so an effect added to the bundle is checked only once its name is
    // added here.
    const char* const effects[] = {"fairy", "packBurstTrail", "fairy_dust", "trail", "trailFireLarge", "trailFireSmall",
                                   "bubble_pop", "shatter", "bucket", "bucket_smoke", "bucket_splash", "bucket_pollen",
                                   "bucketFizz", "shower", "showerSecondary", "smoke", "cannonExplosion", "explosion",
                                   "head_bonk", "whole_screen", "parrots_flap", "fw_trail", "fw_sprinkle", "flower"};
    for (const char* name : effects) {
        const std::string file = std::string("effects/fx_") + name + ".itx";
        const Json::Value root = ReadBundleJson(file);
        // A failed ASSERT ends the whole test, so the effects after a broken file are not looked
        // at in that run.
        ASSERT_TRUE(root.isObject()) << file;
        Engine::ParticleEffectDesc desc;
        desc.Read(root);
        EXPECT_GT(desc.maxNumParticles, 0) << file;
        EXPECT_GT(desc.lifetime, 0.0f) << file;
        EXPECT_GT(desc.lifetimeConsumptionRate, 0.0f) << file << ": particles would never age";
        EXPECT_GT(desc.spawnSizeMax, 0.0f) << file;
        // The comparison is strict, so an effect whose two alpha limits are equal fails as well.
        EXPECT_GT(desc.alphaMax, desc.alphaMin) << file;
        // Either way of emitting is enough: by time, or by distance moved, as a trail may do.
        EXPECT_TRUE(desc.spawnRate > 0.0f || desc.spawnPerUnitDistance > 0.0f) << file << ": nothing is emitted";
    }
}

TEST(DataFiles, SpawnLogicGivesEveryRuleOfBothFlowers)
{
    const Json::Value root = ReadBundleJson("shot_counter_bubble_logic.itx");
    for (const char* section : {"flower_logic", "splash_flower_logic"}) {
        for (const char* key : {"number_of_player_shots", "number_of_bubbles_to_spawn", "spawn_in_bottom_x_rows",
                                "fruit_bomb", "fruit_splash", "fruit_plus", "fruit_minus", "fruit_blitz", "fruit_spike",
                                "mushroom"}) {
            const Json::Value& value = root[section][key];
            // The type is checked as well as the value, so 3.0 is refused although it converts to
            // 3. A missing key reads as null and fails here too.
            EXPECT_EQ(value.type(), Json::intValue) << section << "." << key;
            EXPECT_GT(value.asInt(), 0) << section << "." << key;
        }
        // At most 75 shots, or the flowers keep the layout's counter.
        EXPECT_LE(root[section]["number_of_player_shots"].asInt(), 75);
    }
}

TEST(DataFiles, ShippedRemoteSettingsAreStampedWithTheMissingFeaturesOff)
{
    const Json::Value root = ReadBundleJson("remoteSettings.default");
    ASSERT_TRUE(root.isObject());
    // A download of the same stamp or newer replaces it; an unstamped one does not.
    EXPECT_EQ(root["updatedAt"].type(), Json::intValue);
    EXPECT_GT(root["updatedAt"].asInt(), 0);
    EXPECT_EQ(root["game"]["life_recharge"].type(), Json::intValue);
    // Adverts, the help desk and remote events have no service here yet.
    EXPECT_TRUE(root["adSettings"]["adsOff"].asBool());
    // A missing key reads as null, and asBool makes that false, so for these switches absent
    // counts as off.
    EXPECT_FALSE(root["adSettings"]["incentivisedAdsOn"].asBool());
    EXPECT_FALSE(root["adSettings"]["interstitialAdEnabled"].asBool());
    EXPECT_FALSE(root["zendesk"]["isEnabled"].asBool());
    EXPECT_TRUE(root["special_events"].isArray() && root["special_events"].empty());
    // Comparing with a JSON false also checks the type: 0 or null would not be equal to it, unlike
    // with asBool above. Naming the toggle in the message shows which one is still on.
    for (const std::string& toggle : root["toggles"].getMemberNames())
        EXPECT_EQ(root["toggles"][toggle], false) << toggle;
}

TEST(DataFiles, TheMainMapsLevelsAreNumberedWithoutGapsEachWithItsFile)
{
    const std::string folder = "locale/EN/world/map_base/levels/";
    const Json::Value info = ReadBundleJson(folder + "levelInfo.dat");
    // An empty list would let the loop below pass without checking a single level.
    ASSERT_TRUE(info["levelNums"].isArray() && !info["levelNums"].empty());
    for (Json::ArrayIndex i = 0; i < info["levelNums"].size(); ++i) {
        // Entry 0 must hold level 1, whose file is level_0001.itx. The file name is built from the
        // expected number and not from the entry, so a wrong entry and a missing file are reported
        // separately.
        const int number = int(i) + 1;
        EXPECT_EQ(info["levelNums"][i].asInt(), number) << "levelNums[" << i << "]";
        char name[32];
        std::snprintf(name, sizeof(name), "level_%04d.itx", number);
        EXPECT_TRUE(std::ifstream(BundlePath(folder + name)).good()) << "no file " << folder << name;
    }
}

TEST(DataFiles, TheShippedGuestBirdEventDrawsItsLevelsFromAPoolOfMainMapLevels)
{
    // Without a pool of levels the main map has, the event's Play starts nothing.
    const Json::Value settings = ReadBundleJson("remoteSettings.default");
    // The number of levels doubles as the highest level number, which holds because the numbering
    // starts at 1 and has no gaps, as the test above checks.
    const Json::ArrayIndex mapLevels = ReadBundleJson("locale/EN/world/map_base/levels/levelInfo.dat")["levelNums"].size();
    int guestEvents = 0;
    for (const Json::Value& event : settings["local_events"]) {
        if (event["event_type"] != "Local_Guest_Bird")
            continue;
        ++guestEvents;
        const std::string pool = event["level_pool"].asString();
        ASSERT_FALSE(pool.empty()) << "a guest-bird event without \"level_pool\"";
        // The pools belong to downloadable content, so they are read from its source folder and
        // not through ReadBundleJson. A pool named "2" leads to Difficulty_Tier_2.json.
        const std::string path = std::string(KELVANE_DLC_SOURCES)
                                 + "dlc_level_difficulty_pools/locale/EN/world/level_difficulty_pools/Difficulty_Tier_"
                                 + pool + ".json";
        std::ifstream in(path);
        Json::Value file;
        std::string errors;
        ASSERT_TRUE(in && Json::parseFromStream(Json::CharReaderBuilder(), in, &file, &errors)) << path << " " << errors;
        ASSERT_TRUE(file["levels"].isArray() && !file["levels"].empty()) << path;
        // isUInt comes first so that a string or a negative number fails the check instead of
        // throwing in asUInt. Level 0 is refused, as the map starts at 1.
        for (const Json::Value& level : file["levels"])
            EXPECT_TRUE(level.isUInt() && level.asUInt() >= 1 && level.asUInt() <= mapLevels) << path << ": " << level;
    }
    // Without this count the test would pass with no guest-bird event in the settings, since the
    // loop would skip them all.
    EXPECT_EQ(guestEvents, 1);
}

TEST(DataFiles, EveryShippedBossBehaviourReadsWithoutFallbacks)
{
    // Names the boss reads by name; anything else would fall back to the default bubble.
    const std::vector<std::string> names = {"aqua", "blue", "green", "orange", "pink", "purple", "dud", "yellow", "spike",
                                            "cursed", "starfish", "honey", "honey_bomb", "bomb", "blitz", "fizz_fruit",
                                            "spin_fruit", "mushroom", "sandstorm", "plus", "minus", "ash", "splash",
                                            "cloudy", "cloudy_bomb", "glass", "wood", "stone", "lava00", "lava01",
                                            "lava02", "lava03", "lava04", "lava05"};
    for (const char* behaviour : {"default", "sequential", "randomised", "honey"}) {
        // Adds the behaviour's name to failures inside this pass of the loop; the messages below
        // name just the list, the flag or the bubble type.
        SCOPED_TRACE(behaviour);
        const Json::Value root = ReadBundleJson(std::string("boss_behaviours/") + behaviour + ".itx");
        for (const char* list : {"player_shots_before_turn", "number_shots_fired"}) {
            // Both lists need at least one entry, and a count of 0 is refused below along with
            // negative and fractional ones.
            ASSERT_TRUE(root[list].isArray() && !root[list].empty()) << list;
            for (const Json::Value& value : root[list])
                EXPECT_TRUE(value.type() == Json::intValue && value.asInt() > 0) << list;
        }
        // isBool accepts neither a missing flag nor a 0 or 1 in its place.
        for (const char* flag : {"randomise_player_shots", "randomise_shots_fired", "randomise_bubble_types"})
            EXPECT_TRUE(root[flag].isBool()) << flag;
        // Null counts as empty, so a missing list fails here too.
        ASSERT_FALSE(root["possible_bubble_types"].empty());
        for (const Json::Value& type : root["possible_bubble_types"])
            EXPECT_NE(std::find(names.begin(), names.end(), type.asString()), names.end()) << type.asString();
    }
}

} // namespace
} // namespace Kelvane::Content::Testing
