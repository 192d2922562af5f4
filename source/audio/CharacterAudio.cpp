/*
 * Loads one character's voice files, groups them by role and unloads them again with the object.
 * The tables give each character its files and the slot ids they fill; the constructor registers
 * the clips, then builds a group for each role that has files, then adds the power-shot effect.
 * Each id is noted in m_soundIds, from which the destructor unloads. Apart from Tuskarch's, the
 * sets use the same slots from 0 to 27, so one such character has to be destroyed before the next
 * is built, as a taken id is refused.
 */
#include "source/audio/CharacterAudio.h"

#include "source/audio/AudioClipGroup.h"

#include <initializer_list>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// In steps of 1/256, so about 0.46 of the gain that the manager gives its effects.
constexpr int32_t kVoiceGain = 117;

// Files "<stem>_01" and on from firstId; count 0 is one file named the stem alone.
struct VoiceFiles {
    // The files take consecutive ids: firstId 9 with count 3 fills slots 9, 10 and 11.
    int32_t firstId;
    const char* stem;
    int32_t count;

    int32_t GetFileCount() const { return count > 0 ? count : 1; }
};

struct VoiceSet {
    const char* folder;
    std::initializer_list<VoiceFiles> files;
    // The power-shot effect under "audio/sfx/"; id -1 for none.
    int32_t powerShotId;
    const char* powerShotName;
};

// A role group and the slot ids it collects.
struct Role {
    // The slot range includes both ends.
    int32_t group;
    int32_t firstSlot;
    int32_t lastSlot;
};

// The ranges do not overlap, so a clip joins at most one group, and the group ids 28 to 37 and 51
// to 55 lie outside all slots. A file count that runs past its range would put the extra clips
// into the next role: four files from slot 0 would reach slot 3, which belongs to group 29.
constexpr Role kRoles[] = {
    {28, 0, 2},   {29, 3, 5},   {30, 6, 8},   {31, 9, 11},  {32, 12, 13}, {33, 14, 16}, {34, 17, 19}, {35, 20, 22},
    {36, 23, 25}, {37, 26, 27}, {51, 38, 40}, {52, 41, 43}, {53, 44, 44}, {54, 45, 47}, {55, 48, 50},
};

// Slots 3 to 8 and 12 to 19 are not filled here, so groups 29, 30, 32, 33 and 34 are not made for
// this character.
const VoiceSet kQuilla{"quilla", {{0, "quilla_aim", 3}, {9, "quilla_lose", 3}, {20, "quilla_special", 3},
                                  {23, "quilla_win", 3}}, -1, nullptr};
const VoiceSet kTammel{"tammel", {{0, "tammel_aim", 3}, {9, "tammel_lose", 3}, {20, "tammel_specialbubble", 3},
                                  {23, "tammel_win", 2}}, -1, nullptr};
const VoiceSet kOrchel{"orchel", {{0, "orchel_aim", 3}, {9, "orchel_lose", 3}, {20, "orchel_specialbubble", 3},
                                  {23, "orchel_win", 3}}, -1, nullptr};
const VoiceSet kLindra{"lindra", {{0, "lindra_aim", 3}, {9, "lindra_lose", 3}, {20, "lindra_specialbubble", 3},
                                  {23, "lindra_win", 3}}, -1, nullptr};
const VoiceSet kZephra{"zephra", {{0, "zephra_aim", 3}, {3, "zephra_hit", 3}, {9, "zephra_lose", 3},
                                  {14, "zephra_miss", 3}, {20, "zephra_charge", 3}, {23, "zephra_win", 3}},
                       280, "royalpop_hit"};
// The two hit files fill slots 3 and 4. Slot 5 stays free and group 29 has two members.
const VoiceSet kKarro{"karro", {{0, "karro_aim", 3}, {3, "karro_hit", 2}, {9, "karro_lose", 3}, {14, "karro_miss1", 2},
                                {17, "karro_miss2", 2}, {20, "karro_specialbubble", 2}, {23, "karro_win", 3}},
                      227, "rockpop_hit"};
const VoiceSet kSkeens{"skeens", {{0, "skeens_aim", 3}, {9, "skeens_misslose", 3}, {20, "skeens_special", 3},
                                  {23, "skeens_hitwin", 3}}, 238, "triplepop_shoot"};
const VoiceSet kFlitz{"flitz", {{0, "flitz_aim", 3}, {3, "flitz_hit1", 3}, {6, "flitz_hit2", 3}, {14, "flitz_miss1", 3},
                                {17, "flitz_miss2", 3}, {20, "flitz_special", 3}}, 228, "flitzpop_hit"};
const VoiceSet kYselde{"yselde", {{0, "yselde_aim", 3}, {3, "yselde_win03", 2}, {9, "yselde_lose01", 2},
                                  {14, "yselde_lose02", 2}, {17, "yselde_lose03", 2}, {20, "yselde_special", 2},
                                  {23, "yselde_win02", 2}}, 262, "lovepop_hit"};
const VoiceSet kThudo{"thudo", {{0, "thudo_aim", 3}, {3, "thudo_win1", 2}, {6, "thudo_win2", 2}, {9, "thudo_lose3", 2},
                                {14, "thudo_lose1", 2}, {17, "thudo_lose2", 2}, {20, "thudo_special", 2}},
                      275, "blastpop_hit"};
const VoiceSet kPimo{"pimo", {{0, "pimo_aim", 3}, {3, "pimo_hit", 3}, {9, "pimo_sad", 2}, {14, "pimo_miss", 3},
                              {20, "pimo_special", 2}, {23, "pimo_happy", 3}}, 229, "sonicpop_hit"};
const VoiceSet kOvelia{"ovelia", {{0, "ovelia_aim", 3}, {3, "ovelia_hit", 2}, {9, "ovelia_lose", 2},
                                  {14, "ovelia_miss", 2}, {20, "ovelia_special", 2}, {23, "ovelia_win", 2}},
                       262, "lovepop_hit"};
const VoiceSet kPeeplets{"peeplets", {{0, "peeplets_aim", 3}, {3, "peeplets_hit", 3}, {9, "peeplets_lose", 3},
                                      {14, "peeplets_miss", 3}, {20, "peeplets_special", 3}, {23, "peeplets_win", 3}},
                         -1, nullptr};
// This set uses the slots from 38 on, apart from the other characters. The count of 0 means the
// single file "tuskarch_lightning" in slot 44, the only member of group 53.
const VoiceSet kTuskarch{"tuskarch", {{38, "tuskarch_lose", 3}, {41, "tuskarch_victory", 3},
                                      {44, "tuskarch_lightning", 0}, {45, "tuskarch_charge", 3},
                                      {48, "tuskarch_angry", 3}}, -1, nullptr};
const VoiceSet kDromund{"dromund", {{0, "dromund_aim", 3}, {3, "dromund_hit", 3}, {9, "dromund_lose", 3},
                                    {12, "dromund_lose3", 2}, {14, "dromund_miss", 3}, {17, "dromund_miss2", 3},
                                    {20, "dromund_special", 2}, {23, "dromund_win", 2}, {26, "dromund_win2", 2}},
                        262, "smashpop_hit"};

// Character numbers 1 to 18; 15, 16 and 17 are Karros.
const VoiceSet* const kSets[] = {&kQuilla, &kTammel, &kOrchel, &kLindra, &kZephra, &kKarro,
                                 &kSkeens, &kFlitz,  &kYselde, &kThudo,  &kPimo,   &kOvelia,
                                 &kPeeplets, &kTuskarch, &kKarro, &kKarro, &kKarro, &kDromund};

const VoiceSet* FindSet(int32_t _characterNumber)
{
    if (_characterNumber < 1 || _characterNumber > int32_t(std::size(kSets)))
        return nullptr;
    // Character numbers start at 1 and the array at 0, so 18 reads the last entry.
    return kSets[_characterNumber - 1];
}

std::string FileName(const VoiceFiles& _files, int32_t _n)
{
    if (_files.count == 0)
        return _files.stem;
    // File numbers start at 1 and have at least two digits: index 0 of "quilla_aim" gives
    // "quilla_aim_01", index 9 would end in "_10".
    const int32_t number = _n + 1;
    return std::string(_files.stem) + (number < 10 ? "_0" : "_") + std::to_string(number);
}

} // namespace

CharacterAudio::CharacterAudio(int32_t _characterNumber)
{
    const VoiceSet* set = FindSet(_characterNumber);
    // An unknown number leaves the id list empty, so the destructor has nothing to unload.
    if (set == nullptr)
        return;
    AudioManager& manager = AudioManager::GetInstance();
    const std::string folder = std::string("audio/characters/") + set->folder + "/";
    for (const VoiceFiles& files : set->files) {
        for (int32_t n = 0; n < files.GetFileCount(); ++n) {
            manager.RegisterClip(files.firstId + n, (folder + FileName(files, n)).c_str(), kVoiceGain);
            // Noted even if the file could not be loaded; UnloadSound does nothing for an id
            // without a clip.
            m_soundIds.Add(SoundFx(files.firstId + n));
        }
    }
    // A separate pass after all files, because AddClip finds only clips that are already
    // registered.
    for (const Role& role : kRoles) {
        AudioClipGroup* group = nullptr;
        for (const VoiceFiles& files : set->files) {
            for (int32_t id = files.firstId; id < files.firstId + files.GetFileCount(); ++id) {
                if (id < role.firstSlot || id > role.lastSlot)
                    continue;
                // Made at the first matching slot, so a role without files gets no empty group,
                // and its id stays free.
                if (group == nullptr)
                    group = manager.CreateClipGroup(role.group);
                group->AddClip(id);
            }
        }
        if (group != nullptr)
            m_soundIds.Add(SoundFx(role.group));
    }
    if (set->powerShotId != -1) {
        // This effect comes from the common effects folder, not the character's, but plays at the
        // voice gain.
        manager.RegisterClip(set->powerShotId, (std::string("audio/sfx/") + set->powerShotName).c_str(), kVoiceGain);
        m_soundIds.Add(SoundFx(set->powerShotId));
    }
}

CharacterAudio::~CharacterAudio()
{
    // After DestroyInstance this returns a manager made without sounds, where the ids are free and
    // the unloading has no effect.
    AudioManager& manager = AudioManager::GetInstance();
    for (const SoundFx id : m_soundIds)
        manager.UnloadSound(id);
    m_soundIds.Clear();
}

} // namespace Kelvane::Fizzgrove
