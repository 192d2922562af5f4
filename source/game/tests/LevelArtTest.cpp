// The level's screen shows drawn art only: every picture on it comes from a row of the
// asset registry with an SVG source, never a stand-in with its id printed on it.
#include "assets/tests/BundleTesting.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/tests/LevelTesting.h"
#include "tools/placeholders/PlaceholderBundle.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Tools::AssetRegistry;
using LevelArtTest = Testing::LevelTest;

// The registry row of each picture a drawer can show: a region's own id, a timeline's picture.
std::map<uint32_t, const AssetRegistry::Row*> RowsByPicture()
{
    std::map<uint32_t, const AssetRegistry::Row*> rows;
    for (const AssetRegistry::Row& row : Content::Testing::GameRegistry().GetRows()) {
        if (row.kind == AssetRegistry::Kind::Region)
            rows[row.numericId] = &row;
        else if (row.kind == AssetRegistry::Kind::Timeline)
            rows[Tools::PlaceholderBundle::PictureIdOf(row.numericId)] = &row;
    }
    return rows;
}

// The rows whose pictures are drawn under the node, by whether they have a source.
void CollectRows(const Engine::Node* _node, const std::map<uint32_t, const AssetRegistry::Row*>& _rows,
                 std::set<std::string>& _drawn, std::set<std::string>& _standIns)
{
    if (const auto* drawer = dynamic_cast<const Engine::TextureDrawer*>(_node)) {
        const auto row = _rows.find(drawer->GetTextureId());
        if (row != _rows.end())
            (row->second->source.empty() ? _standIns : _drawn).insert(row->second->Describe());
    }
    for (const Engine::Node* child = _node->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        CollectRows(child, _rows, _drawn, _standIns);
}

// Levels of every objective, between them holding each special the authored levels use,
// with the first bubble loaded in the launcher.
TEST_F(LevelArtTest, NoLevelShowsAStandInPicture)
{
    const std::map<uint32_t, const AssetRegistry::Row*> rows = RowsByPicture();
    const struct {
        const char* file;
        int32_t number;
    } levels[] = {{"level_0001", 1}, {"level_0003", 3}, {"level_0004", 4}, {"level_0005", 5},
                  {"level_0006", 6}, {"level_0007", 7}, {"level_0008", 8}, {"level_0011", 11}};
    for (const auto& level : levels) {
        SCOPED_TRACE(level.file);
        Game& game = Start(LoadDetails(level.file, level.number));
        PlayIntro();
        game.OnBubbleArrived();
        m_game->Update(16);
        std::set<std::string> drawn;
        std::set<std::string> standIns;
        CollectRows(m_screen.Get(), rows, drawn, standIns);
        // The board's bubbles, the launcher, the HUD and the menu at the least.
        EXPECT_GE(drawn.size(), 20u);
        std::string list;
        for (const std::string& row : standIns)
            list += "\n  " + row;
        EXPECT_TRUE(standIns.empty()) << "rows still drawn as stand-ins:" << list;
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
