/*
 * Registers the pig voices as numbered clips and bundles them into variation groups, both taken
 * from one table. Load walks the table twice with the same running id, first for the clips and
 * then for the groups that refer to them. Unload works from fixed id ranges instead of the table,
 * so the two must agree on the numbering.
 */
#include "source/game/PigSoundBank.h"

#include "source/audio/AudioClipGroup.h"
#include "source/audio/AudioManager.h"

#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove::PigSoundBank {

namespace {

// Pig voices are mixed quieter than the in-level effects (256).
constexpr int32_t kPigGain = 117;
// The bounces have a second group of their own.
constexpr int32_t kBounceVoices = 88;
constexpr int32_t kBounceGroup = 307;

struct Voice {
    const char* name;
    int32_t count;
    // The variation group that plays one of them.
    int32_t group;
};

// In id order from 56; groups 87-95 follow the voices.
constexpr Voice kVoices[] = {{"bored", 3, 87}, {"bounce", 7, 88}, {"dizzy", 3, 89}, {"enemywin", 3, 90},
    {"fall", 3, 91}, {"happy", 3, 92}, {"inhale", 3, 93}, {"pop", 4, 94}, {"tongue", 2, 95}};
constexpr int32_t kFirstVoice = 56;
constexpr int32_t kFirstGroup = 87;
constexpr int32_t kLastGroup = 95;
// The counts in the table add up to 31, so the voices fill 56 to 86 and end just below the first
// group; a changed count moves ids out of that range.
constexpr int32_t kLastVoice = kFirstGroup - 1;

std::string VoicePath(const char* _name, int32_t _number)
{
    return std::string("audio/characters/pig/pig_") + _name + (_number < 10 ? "_0" : "_") + std::to_string(_number);
}

void MakeGroup(AudioManager& _audio, int32_t _groupId, int32_t _firstMember, int32_t _count)
{
    if (_audio.FindClip(_groupId))
        return;
    AudioClipGroup* group = _audio.CreateClipGroup(_groupId);
    for (int32_t member = _firstMember; member < _firstMember + _count; ++member)
        group->AddClip(member);
}

} // namespace

void Load(AudioManager& _audio)
{
    int32_t id = kFirstVoice;
    for (const Voice& voice : kVoices) {
        // The id advances even when a clip is already held, so later voices keep their numbers.
        for (int32_t number = 1; number <= voice.count; ++number, ++id) {
            if (!_audio.FindClip(id))
                _audio.RegisterClip(id, VoicePath(voice.name, number).c_str(), kPigGain);
        }
    }
    // Starts over with the same numbering: bored takes 56 to 58, so bounce gets 59 to 65.
    id = kFirstVoice;
    for (const Voice& voice : kVoices) {
        MakeGroup(_audio, voice.group, id, voice.count);
        if (voice.group == kBounceVoices)
            MakeGroup(_audio, kBounceGroup, id, voice.count);
        id += voice.count;
    }
}

void Unload(AudioManager& _audio)
{
    _audio.UnloadSound(kBounceGroup);
    for (int32_t id = kLastGroup; id >= kFirstGroup; --id)
        _audio.UnloadSound(id);
    for (int32_t id = kFirstVoice; id <= kLastVoice; ++id)
        _audio.UnloadSound(id);
}

} // namespace Kelvane::Fizzgrove::PigSoundBank
