/*
 * Holds the fixed tables that tie sound ids to files and variation groups, and hands them out
 * through read-only accessors. An effect's row states its id outright, while intros, ambiences and
 * tracks take their numbers from their position in a list, so an entry put in the middle renumbers
 * those after it. The sound ids share one space: the effects lie around the intros (180-188), the
 * ambiences (191-211) and the groups (286-337). The track paths are joined once during static
 * initialisation and only read afterwards; the other tables are compile-time constants.
 */
#include "source/audio/SoundTables.h"

#include "engine/Core/String.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace Kelvane::Fizzgrove::SoundTables {

namespace {

// Numbered names keep their digits: there is no _02 in the match and no-match families.
constexpr Effect kEffects[] = {
    {96, "slingshot_shoot_01", kStart, 297},
    {97, "slingshot_shoot_02", kLevel, 297},
    {98, "bubble_nomatch_01", kStart, 288},
    {99, "bubble_nomatch_03", kLevel, 288},
    {100, "bubble_collision_01", kStart, 300},
    {101, "bubble_collision_02", kLevel, 300},
    {102, "bubble_match_01", kStart, 287},
    {103, "bubble_match_03", kLevel, 287},
    {104, "bubble_break_01", kStart, 290},
    {105, "bubble_break_02", kLevel, 290},
    {106, "bubble_pop_01", kStart, 286},
    {107, "bubble_pop_02", kLevel, 286},
    {108, "critter_bounce_01", kStart, 314},
    {109, "critter_bounce_02", kLevel, 314},
    {110, "critter_bounce_03", kLevel, 314},
    {111, "critter_appear_01", kStart, 315},
    {112, "critter_disappear_01", kStart, 316},
    {113, "drum_bounce_01", kStart, 306},
    {114, "drum_bounce_02", kLevel, 306},
    {115, "drum_bounce_03", kLevel, 306},
    {116, "splash_01", kStart, 299},
    {117, "splash_02", kStart, 299},
    {118, "splash_03", kStart, 0},
    {119, "splash_04", kStart, 0},
    {120, "splash_05", kStart, 0},
    {121, "splash_06", kStart, 299},
    {122, "flower_bounce_01", kStart, 305},
    {123, "flower_bounce_02", kLevel, 305},
    {124, "bubble_switch_01", kStart, 289},
    {125, "bubble_switch_02", kLevel, 289},
    {126, "foggybubble_hit_01", kStart, 308},
    {127, "foggybubble_hit_02", kLevel, 308},
    {128, "rainbowbubble_activate", kStart, 0},
    {129, "rainbowbubble_collision_01", kStart, 310},
    {130, "rainbowbubble_hitpack", kStart, 0},
    {131, "rainbowbubble_shoot_01", kStart, 311},
    {132, "rainbowbubble_shoot_02", kLevel, 311},
    {133, "rainbowbubble_shoot_03", kLevel, 311},
    {134, "fireball_activate", kStart, 0},
    {135, "fireball_explode", kStart, 0},
    {136, "fireball_shoot_01", kStart, 312},
    {137, "colorburst_hit", kStart, 0},
    {138, "colorsplash_hit", kStart, 0},
    {139, "bombblast_hit", kStart, 0},
    {140, "lineblast_hit", kStart, 0},
    {141, "smashpop_hit", kStart, 0},
    {142, "slingshot_stretch_01", kStart, 298},
    {143, "slingshot_stretch_02", kLevel, 298},
    {144, "glass_destroyed_01", kStart, 293},
    {145, "rock_destroyed_01", kStart, 291},
    {146, "wood_destroyed_01", kStart, 292},
    {147, "rock_collision_01", kStart, 294},
    {148, "wood_collision_01", kStart, 295},
    {149, "wood_damaged_01", kStart, 296},
    {150, "wood_damaged_02", kStart, 296},
    {151, "vine_collision_01", kStart, 302},
    {152, "vine_collision_02", kLevel, 302},
    {153, "treetrunk_collision_01", kStart, 304},
    {154, "treetrunk_collision_02", kLevel, 304},
    {155, "ui_leavesopen", kStart, 0},
    {156, "ui_leavesclose", kStart, 0},
    {157, "ui_star01", kStart, 0},
    {158, "ui_star02", kStart, 0},
    {159, "ui_star03", kStart, 0},
    {160, "ui_menuopen", kStart, 0},
    {161, "ui_menuclose", kStart, 0},
    {162, "ui_scorecounter", kStart, 0},
    {163, "ui_buycoins", kStart, 0},
    {164, "ui_gaincoin_01", kStart, 309},
    {165, "ui_gaincoin_02", kStart, 309},
    {166, "ui_gaincoin_03", kStart, 309},
    {167, "ui_gainheart_01", kStart, 0},
    {168, "ui_gainheart_02", kStart, 0},
    {169, "ui_gainheart_03", kStart, 0},
    {170, "ui_gainheart_04", kStart, 0},
    {171, "ui_gainheart_05", kStart, 0},
    {172, "ui_back", kStart, 0},
    {173, "ui_select", kStart, 0},
    {174, "ui_youwin", kStart, 0},
    {175, "ui_youwin_nofireworks", kStart, 0},
    {176, "ui_piggate_unlocked", kStart, 0},
    {177, "ui_mysterybox_open", kStart, 0},
    {178, "ui_getreward", kStart, 0},
    {179, "critter_freed_01", kStart, 313},
    {189, "timeup", kStart, 0},
    {190, "popmeter_full", kStart, 0},
    {212, "extrabubble_shoot_01", kStart, 317},
    {213, "extrabubble_shoot_02", kLevel, 317},
    {214, "gainstar_01", kStart, 0},
    {215, "gainstar_02", kStart, 0},
    {216, "gainstar_03", kStart, 0},
    {217, "60_30secondsleft", kStart, 0},
    {218, "10secondsleft", kStart, 0},
    {219, "objective_counter_01", kStart, 318},
    {220, "bubble_cascade", kStart, 0},
    {221, "bombfruit_explode_01", kStart, 319},
    {222, "bombfruit_explode_02", kLevel, 319},
    {223, "bombfruit_explode_03", kLevel, 319},
    {224, "honeycomb_hit_01", kStart, 320},
    {225, "honeycomb_hit_02", kLevel, 320},
    {226, "honeycomb_hit_03", kLevel, 320},
    {230, "mushroom_smash_01", kLevel, 321},
    {231, "mushroom_smash_02", kLevel, 321},
    {232, "mushroom_smash_03", kLevel, 321},
    {233, "mushroom_spawn_01", kLevel, 322},
    {234, "mushroom_spawn_02", kLevel, 322},
    {235, "mushroom_spawn_03", kLevel, 322},
    {236, "colorcrush_activate", kStart, 0},
    {237, "colorcrush_explode", kStart, 0},
    {239, "sandstormbubble_destroyed_01", kLevel, 323},
    {240, "sandstormbubble_destroyed_02", kLevel, 323},
    {241, "sandstormbubble_destroyed_03", kLevel, 323},
    {242, "sandstormbubble_hit_01", kLevel, 324},
    {243, "sandstormbubble_hit_02", kLevel, 324},
    {244, "sandstormbubble_hit_03", kLevel, 324},
    {245, "ball_negative_collect_01", kLevel, 325},
    {246, "ball_negative_collect_02", kLevel, 325},
    {247, "ball_negative_pop_01", kLevel, 326},
    {248, "ball_negative_pop_02", kLevel, 326},
    {249, "ball_positive_collect_01", kLevel, 327},
    {250, "ball_positive_collect_02", kLevel, 327},
    {251, "ball_positive_pop_01", kLevel, 328},
    {252, "ball_positive_pop_02", kLevel, 328},
    {253, "lavabubble_hit_01", kLevel, 329},
    {254, "lavabubble_hit_02", kLevel, 329},
    {255, "lavabubble_hit_03", kLevel, 329},
    {256, "ashbubble_damaged_01", kLevel, 330},
    {257, "ashbubble_damaged_02", kLevel, 330},
    {258, "ashbubble_damaged_03", kLevel, 330},
    {259, "ashbubble_destroyed_01", kLevel, 331},
    {260, "ashbubble_destroyed_02", kLevel, 331},
    {261, "ashbubble_destroyed_03", kLevel, 331},
    {263, "specialitem_collected_01", kLevel, 332},
    {264, "specialitem_collected_02", kLevel, 332},
    {265, "specialitem_collected_03", kLevel, 332},
    {266, "candy_freed_01", kLevel, 333},
    {267, "candy_freed_02", kLevel, 333},
    {268, "candy_freed_03", kLevel, 333},
    {269, "powerflower_destroyed_01", kLevel, 334},
    {270, "powerflower_destroyed_02", kLevel, 334},
    {271, "powerflower_destroyed_03", kLevel, 334},
    {272, "powerflower_spit_01", kLevel, 335},
    {273, "powerflower_spit_02", kLevel, 335},
    {274, "powerflower_spit_03", kLevel, 335},
    {276, "ui_reward_reveal", kStart, 0},
    {277, "ui_poster_flip", kStart, 0},
    {278, "ui_poster_inplace", kStart, 0},
    {279, "ui_powerup_reward", kStart, 0},
    {281, "spinfruit_changedirection_01", kStart | kLevel, 336},
    {282, "spinfruit_changedirection_02", kStart | kLevel, 336},
    {283, "spinfruit_hit_01", kStart | kLevel, 337},
    {284, "spinfruit_hit_02", kStart | kLevel, 337},
    {285, "spinfruit_hit_03", kStart | kLevel, 337},
    // The chest popup's landing and opening: the tower event registers them while it runs,
    // but the guest-bird screen opens the popup outside it too.
    {343, "ui_chest_appear", kStart, 0},
    {344, "ui_chest_open", kStart, 0},
};

// Groups 301 and 303 both hold group 299, so a play of 301 passes through 299 and ends in 116, 117
// or 121, the rows that name 299. AddClip takes no id the manager does not know, so a group filled
// that way needs 299 registered before it.
constexpr NestedGroup kNestedGroups[] = {{301, 299}, {303, 299}};

// These are exactly the groups that some kLevel row names, 35 in all. A group whose rows are all
// kStart, such as 299 or 310, has nothing left for a level to add and is not listed. A kLevel row
// that names a further group needs that group entered here as well. Group 286, for example, starts
// with 106 alone and gains 107 at the level load.
constexpr int32_t kLevelGroups[] = {321, 322, 323, 324, 319, 290, 300, 287, 288, 286, 289, 314,
                                    306, 317, 305, 308, 320, 311, 297, 298, 304, 302, 325, 326,
                                    327, 328, 329, 330, 331, 332, 333, 334, 335, 336, 337};

// Each of these ids also has a kStart row of group 0 in kEffects, where its file name stands. An
// id added here needs such a row too, since this list carries no names.
constexpr int32_t kRewardSounds[] = {177, 178, 214, 215, 216, 276, 277, 278, 279};

// Index 0 is id 180 and index 8 is id 188. The list is full: a tenth name would land on 189, which
// kEffects gives to "timeup".
constexpr const char* kIntros[] = {
    "levelintro_beatzephra",      "levelintro_beattheclock", "levelintro_clearthetop",
    "levelintro_dropthepiggies",  "levelintro_freethecritters", "levelintro_piggyinthemiddle",
    "levelintro_guestbirdskeen",  "levelintro_guestbirdyselde", "levelintro_dromund",
};

// The 21 names run from id 191 to 211, right up to 212, the first effect after them. Their number
// is also the cycle length in AmbienceForBackground, so adding or removing a name changes which
// loop the backgrounds from 21 to 79 get.
constexpr const char* kAmbiences[] = {
    "ambience_greenjungle",   "ambience_bluewaterfall", "ambience_purplejungle",    "ambience_orangebeach",
    "ambience_crystalcaves",  "ambience_glowinggrotto", "ambience_dustydunes",      "ambience_underthesea",
    "ambience_cliffsideclamber", "ambience_magmamountain", "ambience_creamyclouds",  "ambience_spookyswamp",
    "ambience_ghoulishgarden", "ambience_pigsinabanquet", "ambience_frostyfalls",   "ambience_cozycabin",
    "ambience_pimotreehouse", "ambience_cottoncandycarnival", "ambience_beachhouse", "ambience_moviepremiere",
    "ambience_area51",
};

// The position is the track number: 0 is "beattheclock", 11 is "dromund", and 3 has to stay
// "levelfailed" for kLevelFailedTrack to fit. With the size fixed at kTrackCount a name too many
// does not compile, but a name too few leaves a null pointer at the end, so the count and the list
// change together.
constexpr const char* kTrackNames[kTrackCount] = {
    "beattheclock", "credits",   "freethecritters", "levelfailed", "levelwon", "maintheme",
    "map",          "piggyinthemiddle", "popthepigs", "popthetop",  "showdown", "dromund",
};

// Built before the program's main code runs, as the paths the music stream opens.
const std::array<Engine::String, kTrackCount> s_trackPaths = [] {
    std::array<Engine::String, kTrackCount> paths;
    // Track 5 becomes "audio/music/mus_maintheme.ogg". The first operand has to be an
    // Engine::String, because two plain C strings cannot be joined with +.
    for (int32_t i = 0; i < kTrackCount; ++i)
        paths[size_t(i)] = Engine::String("audio/music/mus_") + kTrackNames[i] + ".ogg";
    return paths;
}();

} // namespace

std::span<const Effect> Effects()
{
    // The span points at the table itself, which lives as long as the program, so callers may keep
    // it. The same goes for the other spans returned below.
    return kEffects;
}

bool RegisteredAtStart(int32_t _id)
{
    // Tests the kStart bit rather than equality, so a row with both flags, such as 281, counts as
    // well. 106 gives true and 107, a kLevel row, false. Ids without a row here, which include
    // intros, ambiences and groups, give false too.
    return std::any_of(std::begin(kEffects), std::end(kEffects),
                       [_id](const Effect& _effect) { return _effect.id == _id && (_effect.when & kStart) != 0; });
}

std::span<const NestedGroup> NestedGroups()
{
    return kNestedGroups;
}

std::span<const int32_t> LevelGroups()
{
    return kLevelGroups;
}

std::span<const int32_t> RewardSounds()
{
    return kRewardSounds;
}

std::span<const char* const> Intros()
{
    return kIntros;
}

std::span<const char* const> Ambiences()
{
    return kAmbiences;
}

int32_t AmbienceForBackground(int32_t _background)
{
    // The backgrounds of the first areas each have their own ambience, in area order;
    // the later ones (from 80) and those past the ambiences cycle back to the jungle's.
    constexpr int32_t kLastBackground = 164;
    constexpr int32_t kFirstSharedBackground = 80;
    // Both ends are inclusive: 0 and 164 have an ambience, -1 and 165 do not.
    if (_background < 0 || _background > kLastBackground)
        return -1;
    // Has to come before the modulo below, which would spread these backgrounds over the whole
    // list: 80 % 21 is 17, so 80 would get 208 instead of 191.
    if (_background >= kFirstSharedBackground)
        return kFirstAmbience;
    // Only 0 to 79 arrive here. Background 20 gives 211, the last ambience, 21 wraps to 191, and
    // 79 gives 191 + 16 = 207.
    return kFirstAmbience + _background % int32_t(std::size(kAmbiences));
}

const char* TrackPath(int32_t _track)
{
    // The index is not checked, so _track has to be 0 to 11; the -1 that stands for no track must
    // be caught by the caller. The pointer belongs to the stored string and stays valid until
    // static objects are destroyed. Since the paths are filled during static initialisation,
    // another file's static initialiser must not call this.
    return s_trackPaths[size_t(_track)].CStr();
}

} // namespace Kelvane::Fizzgrove::SoundTables
