/*
 * Checks that adding a board or a result under a name already taken leaves the first record in
 * place, both in the cache on its own and through the manager. The cache test works on a local
 * object, while the manager test uses the shared instance. Iterators set by the find calls give
 * access to the stored records.
 */
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"
#include "source/map/model/WorldDataModel.h"
#include "source/network/Leaderboards/LeaderboardCache.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

TEST(LeaderboardCacheTest, AnAddedNameKeepsItsRecordAndNamesAreCaseSensitive)
{
    LeaderboardCache cache;
    const MapDescriptionLevel levelSeven(1, 7, nullptr);
    const MapDescriptionLevel* level = &levelSeven;
    cache.AddLevelBoard("level_7", nullptr);
    LeaderboardCache::FriendBoards::iterator board;
    ASSERT_TRUE(cache.FindFriendsBoard("level_7", board));
    board->second->m_playerScore = 500;
    // The name is taken, so neither the score of 500 nor the null level is replaced by this second
    // call.
    cache.AddLevelBoard("level_7", level);
    EXPECT_EQ(board->second->m_playerScore, 500u);
    EXPECT_EQ(board->second->m_level, nullptr);

    cache.AddResult("Infinite_Level", level);
    cache.AddResult("Infinite_Level", nullptr);
    LeaderboardCache::Results::iterator result;
    ASSERT_TRUE(cache.FindResult("Infinite_Level", result));
    EXPECT_EQ(result->second->m_level, level);
    EXPECT_FALSE(cache.FindResult("infinite_level", result));
    // A failed search also sets the iterator, here to the end of the results.
    EXPECT_EQ(result, cache.ResultsEnd());
    EXPECT_FALSE(cache.HasFriendsBoard("Infinite_Level")) << "the two collections are apart";

    cache.AddMapBoard("map_1", 1);
    // Level and map boards share one collection, so one call removes both and leaves the results.
    cache.ClearFriendsBoards();
    EXPECT_FALSE(cache.HasFriendsBoard("level_7"));
    EXPECT_FALSE(cache.HasFriendsBoard("map_1"));
    EXPECT_TRUE(cache.HasResult("Infinite_Level"));
}

TEST(LeaderboardCacheTest, TheManagerMakesABoardOnceAndFindsItByName)
{
    HiveletLeaderBoardManager& manager = HiveletLeaderBoardManager::GetInstance();
    EXPECT_EQ(manager.GetNamedEntry("board_a"), nullptr);
    manager.EnsureNamedEntry("board_a").GetEntries().push_back({12, "x", "", 3});
    EXPECT_EQ(manager.EnsureNamedEntry("board_a").GetEntries().size(), 1u);
    ASSERT_NE(manager.GetNamedEntry("board_a"), nullptr);
    EXPECT_EQ(manager.GetNamedEntry("board_a")->GetEntries()[0].nameSeed, 3);
}

} // namespace
} // namespace Kelvane::Fizzgrove
