/*
 * Keeps the mixers as a tree of parent pointers in the kit's list, with the master at the front,
 * and reduces a chain of volumes to one gain. SetVolume and Destroy push the result to the sounds
 * through Sound::ApplyGain, which comes back here to GetMixedVolume for the product. Those two
 * take KitAccess because a gain change is an OpenAL call; the plain lookups and getters need just
 * the lock.
 */
#include "platform/audio/Mixer.h"

#include "platform/audio/Kit.h"
#include "platform/audio/Sound.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::AudioKit {

Mixer::Mixer(std::string _name, Mixer* _parent)
    : m_name(std::move(_name))
    , m_parent(_parent)
{
}

Mixer* Mixer::GetMaster()
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return nullptr;
    std::lock_guard guard(kit->lock);
    return kit->mixers.front().get();
}

Mixer* Mixer::NewMixer(const char* _name, Mixer* _parent)
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return nullptr;
    std::lock_guard guard(kit->lock);
    Mixer* parent = _parent != nullptr ? _parent : kit->mixers.front().get();
    kit->mixers.push_back(std::make_unique<Mixer>(_name != nullptr ? _name : "", parent));
    return kit->mixers.back().get();
}

Mixer* Mixer::Find(const char* _name)
{
    Kit* kit = GetKit();
    if (kit == nullptr || _name == nullptr)
        return nullptr;
    std::lock_guard guard(kit->lock);
    const auto found = std::find_if(kit->mixers.begin(), kit->mixers.end(),
        [_name](const std::unique_ptr<Mixer>& _mixer) { return _mixer->m_name == _name; });
    return found != kit->mixers.end() ? found->get() : nullptr;
}

void Mixer::Destroy()
{
    Kit* kit = GetKit();
    // The master is the mixer without a parent. Keeping it in the list is what lets other calls
    // take mixers.front() unchecked.
    if (kit == nullptr || m_parent == nullptr)
        return;
    KitAccess access(*kit);
    // Children move up before the erase, so no m_parent is left pointing at a freed mixer.
    for (const std::unique_ptr<Mixer>& mixer : kit->mixers)
        if (mixer->m_parent == this)
            mixer->m_parent = m_parent;
    for (const std::unique_ptr<Sound>& sound : kit->sounds) {
        sound->MoveOffMixer(this, m_parent);
        sound->ApplyGain();
    }
    // This frees the object itself, so no member may be touched after it.
    std::erase_if(kit->mixers, [this](const std::unique_ptr<Mixer>& _mixer) { return _mixer.get() == this; });
}

Mixer* Mixer::GetParent() const
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return nullptr;
    std::lock_guard guard(kit->lock);
    return m_parent;
}

void Mixer::SetVolume(float _volume)
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return;
    KitAccess access(*kit);
    m_volume = std::isnan(_volume) ? 0.0f : std::max(0.0f, _volume);
    // A mixer does not know which sounds lie below it, so all are refreshed; one that is not
    // playing gets its gain when it next starts.
    for (const std::unique_ptr<Sound>& sound : kit->sounds)
        sound->ApplyGain();
}

float Mixer::GetVolume() const
{
    Kit* kit = GetKit();
    if (kit == nullptr)
        return 0.0f;
    std::lock_guard guard(kit->lock);
    return m_volume;
}

float Mixer::GetMixedVolume() const
{
    // A mixer at 0.5 under one at 0.8 under a master at 1 gives 0.4; a single 0 silences
    // everything below it.
    float volume = 1.0f;
    for (const Mixer* mixer = this; mixer != nullptr; mixer = mixer->m_parent)
        volume *= mixer->m_volume;
    return volume;
}

} // namespace Kelvane::AudioKit
