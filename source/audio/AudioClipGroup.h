#pragma once

#include "engine/Audio/IAudioClip.h"
#include "engine/Collections/Array.h"
#include "engine/Core/Random.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class AudioManager;

// A sound id that plays one of several clips, chosen at random each time, so that
// repeated events vary. The members are clips or groups stored in the audio manager
// under their own ids: the group holds them without owning them, and their ids are
// unloaded only with or after the group's. Each group draws from a generator of its own,
// seeded with its sound id, so whether sound plays never moves the rules' draws.
class AudioClipGroup : public IAudioClip {
    KELVANE_CLASS(AudioClipGroup, IAudioClip)

public:
    // Member ids are looked up in _manager; _seed starts the group's own choice sequence.
    AudioClipGroup(const AudioManager& _manager, int32_t _seed) : m_manager(_manager), m_random(_seed) {}

    // Appends the clip stored under the id; nothing when the id is free. Returns this
    // group, for chaining.
    AudioClipGroup* AddClip(int32_t _id);
    // As AddClip, unless that clip is already a member.
    AudioClipGroup* AddClipUnique(int32_t _id);
    // False for an empty group or a free id.
    bool ContainsClip(int32_t _id) const;
    void AddMember(IAudioClip* _clip);

    // A member drawn uniformly with the group's generator plays; -1 without members,
    // or when that member finds no free channel (no other is tried).
    int Play(bool _once) override;
    bool IsReady() const override { return m_members.GetCount() > 0; }

    uint32_t GetMemberCount() const { return m_members.GetCount(); }
    // The index of the member played last; -1 before the first play.
    int32_t GetLastChoice() const { return m_lastChoice; }

private:
    const AudioManager& m_manager;
    Engine::Array<IAudioClip*> m_members;
    Engine::RandomGenerator m_random;
    int32_t m_lastChoice = -1;
};

} // namespace Kelvane::Fizzgrove
