#pragma once

#include <cstdint>
#include <span>

// The audio manager's fixed sound vocabulary: which file each sound id plays and which
// variation group holds it.
namespace Kelvane::Fizzgrove::SoundTables {

// When an effect is registered: at the manager's construction, at each level's load, or both.
enum : uint8_t { kStart = 1, kLevel = 2 };

struct Effect {
    int32_t id;
    // Under "audio/sfx/", without the extension.
    const char* name;
    uint8_t when;
    // The variation group that holds it; 0 for none.
    int32_t group;
};

// Groups that hold another group rather than clips.
struct NestedGroup {
    int32_t id;
    int32_t member;
};

constexpr int32_t kFirstDefaultGroup = 286;
constexpr int32_t kLastDefaultGroup = 337;
// The pig bounce group, which the level registers with its pig voices.
constexpr int32_t kPigBounceGroup = 307;
constexpr int32_t kFirstIntro = 180;
constexpr int32_t kFirstAmbience = 191;
constexpr int32_t kTrackCount = 12;
// The one track that plays once.
constexpr int32_t kLevelFailedTrack = 3;
// Gold spent in a level (a boost bundle, the bird's refill, a continue).
constexpr int32_t kPurchaseSound = 163;

std::span<const Effect> Effects();
// Whether the manager registers _id as it is made, for the whole run.
bool RegisteredAtStart(int32_t _id);
std::span<const NestedGroup> NestedGroups();
// The groups whose missing members a level load adds, in the order it adds them.
std::span<const int32_t> LevelGroups();
// Registered again by the world map when missing.
std::span<const int32_t> RewardSounds();
// Names under "audio/sfx/" from kFirstIntro on, and from kFirstAmbience on.
std::span<const char* const> Intros();
std::span<const char* const> Ambiences();
// The ambience id (kFirstAmbience on) of a level's background 0-164; -1 for another.
int32_t AmbienceForBackground(int32_t _background);
// "audio/music/mus_<name>.ogg" by track number.
const char* TrackPath(int32_t _track);

} // namespace Kelvane::Fizzgrove::SoundTables
