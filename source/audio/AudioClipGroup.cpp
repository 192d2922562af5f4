/*
 * Fills a group with clips looked up by id in the manager and plays one of them at random. Ids
 * have to be registered before they are added, since a free id is skipped silently.
 */
#include "source/audio/AudioClipGroup.h"

#include "source/audio/AudioManager.h"

namespace Kelvane::Fizzgrove {

AudioClipGroup* AudioClipGroup::AddClip(int32_t _id)
{
    if (IAudioClip* clip = m_manager.FindClip(_id))
        m_members.Add(clip);
    return this;
}

AudioClipGroup* AudioClipGroup::AddClipUnique(int32_t _id)
{
    IAudioClip* clip = m_manager.FindClip(_id);
    if (clip != nullptr && !m_members.Contains(clip))
        m_members.Add(clip);
    return this;
}

bool AudioClipGroup::ContainsClip(int32_t _id) const
{
    const IAudioClip* clip = m_manager.FindClip(_id);
    return clip != nullptr && m_members.Contains(const_cast<IAudioClip*>(clip));
}

void AudioClipGroup::AddMember(IAudioClip* _clip)
{
    m_members.Add(_clip);
}

int AudioClipGroup::Play(bool _once)
{
    if (m_members.GetCount() == 0)
        return -1;
    // Both bounds can be drawn, hence the minus one: three members give 0 to 2.
    m_lastChoice = Engine::RandomRange(m_random, 0, int32_t(m_members.GetCount()) - 1);
    return m_members[uint32_t(m_lastChoice)]->Play(_once);
}

} // namespace Kelvane::Fizzgrove
