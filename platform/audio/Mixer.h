#pragma once

#include <string>

namespace Kelvane::AudioKit {

// A named volume stage. A sound's loudness is its mixer's volume times that of every
// mixer above it, up to the master mixer that Init makes.
class Mixer {
public:
    // Null before Init.
    static Mixer* GetMaster();
    // A new mixer at volume 1 under _parent (the master mixer when null); null before Init.
    static Mixer* NewMixer(const char* _name, Mixer* _parent = nullptr);
    // The first mixer of that name, or null.
    static Mixer* Find(const char* _name);

    // Its sounds and child mixers move to its parent. The master mixer stays.
    void Destroy();

    const std::string& GetName() const { return m_name; }
    Mixer* GetParent() const;
    // Negative and not-a-number volumes count as 0.
    void SetVolume(float _volume);
    float GetVolume() const;

    // Volume times the parents' volumes; the caller holds the kit's lock.
    float GetMixedVolume() const;

    Mixer(std::string _name, Mixer* _parent);

private:
    std::string m_name;
    Mixer* m_parent;
    float m_volume = 1.0f;
};

} // namespace Kelvane::AudioKit
