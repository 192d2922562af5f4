/*
 * Reads one JSON text as a remote shop: the list under "iaps" entry by entry, then the layout. An
 * entry may end up with few bonuses or none, but a null among them is a finding. The layout is
 * read whether or not there were entries.
 */
#include "engine/IO/FileUtils.h"
#include "source/network/InAppPurchase/Bonus/PurchaseBonus.h"
#include "source/network/InAppPurchase/Shop/InAppPurchaseData.h"
#include "source/network/InAppPurchase/ShopLayout.h"
#include "tools/fuzz/FuzzTargets.h"

#include <json/json.h>

#include <string>

namespace Kelvane::Tools {

int FuzzShopCatalogue(const uint8_t* _data, size_t _size)
{
    using namespace Kelvane::Fizzgrove;
    Json::Value root;
    std::string error;
    if (!Engine::FileUtils::ParseJson(reinterpret_cast<const char*>(_data), _size, false, root, error))
        return 0;
    // The remote shop's entries, each with its bonuses, and its layout.
    const Json::Value& entries = root.isObject() ? root["iaps"] : Json::Value::nullSingleton();
    // A missing "iaps" is null and skips the loop. Elements are passed on whatever their type, so
    // ReadJson also meets numbers and nulls.
    for (Json::ArrayIndex i = 0; entries.isArray() && i < entries.size(); ++i) {
        InAppPurchaseData entry;
        entry.ReadJson(entries[i]);
        for (const auto& bonus : entry.GetBonuses())
            if (bonus == nullptr)
                FuzzFinding();
    }
    ShopLayout layout;
    // A root that is not an object has no members to look up, so it is handed over whole as the
    // layout.
    layout.Read(root.isObject() ? root["layout"] : root);
    return 0;
}

std::vector<std::vector<uint8_t>> ShopCatalogueSeeds()
{
    const std::string shop = R"({"iaps": [{"id": "gold_pack_1", "gold": 100, "bonus": [{"id": "fireball", "amount": 2},)"
                             R"( {"id": "unlimitedLives", "duration": 3600}]}, {"id": "gold_pack_2", "gold": 550}],)"
                             R"( "layout": {"slot_top_left": "gold_pack_2", "slot_standard": ["gold_pack_1"]}})";
    return {std::vector<uint8_t>(shop.begin(), shop.end())};
}

} // namespace Kelvane::Tools
