#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// What a pig pack's skeleton offers: its skins, and the skeleton animation that plays each
// eAnimation value.
struct PigMetaData {
    std::vector<std::string> skins;
    std::map<int32_t, int32_t> animations;
};

// The metadata of the pig packs, each read once from "spine_assets/<pack>.pig.json":
// {"skeleton": name, "skins": [names], "animations": [eAnimation names in skeleton order]}.
class PigMetaDataContainer {
public:
    static PigMetaDataContainer& GetInstance();

    // Null (logged with the file and what is wrong) for a pack name that is not a plain
    // name or a file that is missing or malformed; the failure is remembered.
    const PigMetaData* GetOrLoad(const std::string& _packName, bool _skeletal, bool _rotation);

private:
    struct Key {
        std::string name;
        bool skeletal;
        bool rotation;
        auto operator<=>(const Key&) const = default;
    };

    std::map<Key, std::unique_ptr<PigMetaData>> m_loaded;
};

// True for a name made of letters, digits, '_' and '-' only: pack names from the settings
// become file paths.
bool IsPlainPackName(const std::string& _name);

} // namespace Kelvane::Fizzgrove
