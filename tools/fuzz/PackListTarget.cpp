#include "source/map/model/DLCManager.h"
#include "source/map/model/MapDLCManager.h"
#include "tools/fuzz/FuzzTargets.h"
#include "tools/fuzz/Scratch.h"

#include <string>

namespace Kelvane::Tools {

int FuzzPackList(const uint8_t* _data, size_t _size)
{
    using namespace Kelvane::Fizzgrove;
    const std::string path = PutScratchFile("fuzz_packs.json", _data, _size);
    // Read as the content packs' list and as the map areas' list, without services.
    DLCManager content(nullptr, nullptr, nullptr, "fuzz_packs.json", "dlc/", false);
    MapDLCManager areas(nullptr, nullptr, nullptr, "mapdlc/");
    for (DLCManager* manager : {static_cast<DLCManager*>(&content), static_cast<DLCManager*>(&areas)}) {
        DLCManager::PackTable table;
        DLCManager::VariantMap variants;
        manager->ReadPackList(path, ".dz", table, variants, "dlc/");
        // A pack's file stays a plain file of the archive folder: dots inside a name ("a..b") are
        // fine, a separator or a leading dot is not.
        for (const auto& [file, pack] : table)
            if (pack == nullptr || pack->m_path != "dlc/" + pack->m_fileName || pack->m_fileName.empty()
                || pack->m_fileName[0] == '.' || pack->m_fileName.find('/') != std::string::npos)
                FuzzFinding();
        // Each id's variant for the smallest and the largest device.
        for (const auto& [id, list] : variants) {
            for (const uint8_t scale : {uint8_t(1), uint8_t(4)})
                DLCManager::ChooseVariant(list, scale);
        }
    }
    return 0;
}

std::vector<std::vector<uint8_t>> PackListSeeds()
{
    const std::string list = R"({"dlc": [{"name": "dlc_sale_easter", "id": "dlc_sale_easter", "size": 1200},)"
                             R"( {"name": "map_area_2_x2", "id": "map_area_2", "scale": 2, "area": 2},)"
                             R"( {"name": "map_area_2_x1", "id": "map_area_2", "scale": 1, "area": 2}]})";
    return {std::vector<uint8_t>(list.begin(), list.end())};
}

} // namespace Kelvane::Tools
