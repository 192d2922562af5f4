/*
 * Checks the segment order, toast tiers, buckets and weighted picks of a level run. Read turns a
 * JSON literal into level data, and a generator is built on a pointer to it with a fixed seed.
 * BuildSegmentList has to run before NextSegment hands out indices. Random results are tested by
 * range, distinctness or repetition, so no exact draw is pinned.
 */
#include "engine/IO/FileUtils.h"
#include "source/infinite_level/tests/KeptFolders.h"
#include "source/infinite_level/InfiniteLevelData.h"
#include "source/infinite_level/InfiniteLevelGenerator.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstring>
#include <set>

namespace Kelvane::Fizzgrove {
namespace {

// EXPECT_TRUE is used because a fatal assertion needs a function that returns void. The generators
// take a pointer to the result, so the cases keep it in a local declared before them.
InfiniteLevelData Read(const char* _json)
{
    Json::Value root;
    std::string error;
    EXPECT_TRUE(Engine::FileUtils::ParseJson(_json, std::strlen(_json), false, root, error)) << error;
    InfiniteLevelData data;
    data.ReadConstruction(root["LevelConstructionData"], "test.json");
    data.ReadBucket(root["BucketData"], "test.json");
    data.ReadDebug(root["DebugMetaData"], "test.json");
    return data;
}

TEST(InfiniteLevelGeneratorTest, EachOrderedTierGivesEightDistinctSegmentsTierByTier)
{
    const InfiniteLevelData data = Read(R"({"LevelConstructionData": {"difficultyOrder": ["HARD", "EASY", "HARD"]}})");
    InfiniteLevelGenerator generator(&data, 7);
    const std::deque<std::string> paths = generator.BuildSegmentList();
    const std::vector<std::string>& names = generator.GetSegmentNames();
    // Two distinct tiers of eight; HARD's second turn in the order adds no names.
    ASSERT_EQ(names.size(), 16u);
    ASSERT_EQ(paths.size(), 16u);
    EXPECT_EQ(paths[0], InfiniteLevelGenerator::kSegmentFolder + names[0]);
    for (const auto& [prefix, from] : {std::pair{std::string("InfiniteLevel_EASY_"), 0}, {"InfiniteLevel_HARD_", 8}}) {
        std::set<int> numbers;
        for (int i = from; i < from + 8; ++i) {
            const std::string& name = names[size_t(i)];
            // A search limited to position 0 can match at the start alone, so this is a prefix
            // test.
            ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
            // stoi stops at the dot, so "5.itx" reads as 5.
            const int number = std::stoi(name.substr(prefix.size()));
            EXPECT_TRUE(number >= 1 && number <= 20) << name;
            EXPECT_EQ(name.substr(name.size() - 4), ".itx");
            numbers.insert(number);
        }
        EXPECT_EQ(numbers.size(), 8u) << prefix;
    }
    // HARD came first in the order, so it is group 1 (indices 0..7) though its names come second.
    int previous = -1;
    for (int i = 0; i < 200; ++i) {
        const int index = generator.NextSegment();
        // HARD, EASY, HARD repeats every three calls as groups 1, 2, 1, so calls 1, 4, 7 and so on
        // fall in 8 to 15.
        const int lowest = (i % 3 == 1) ? 8 : 0;
        EXPECT_TRUE(index >= lowest && index < lowest + 8) << "call " << i << " gave " << index;
        // Calls 2 and 3 both draw from group 1, so the ban on repeats must also hold where the
        // cycle starts over.
        EXPECT_NE(index, previous);
        previous = index;
    }
}

// The two filters act at different times: reading drops names that lead out of the folder, while
// Gone.itx stays in the data and is left out when the list is built, as it has no file.
TEST(InfiniteLevelGeneratorTest, DebugOrderIsReversedSkipsMissingFilesAndRefusesUnsafeNames)
{
    Testing::KeptFolders folders;
    const InfiniteLevelData data = Read(
        R"({"DebugMetaData": {"debugLevelOrder": ["A.itx", "../etc/passwd", "x.itx/../../y.itx", "B.itx", "Gone.itx", "C.itx"]}})");
    EXPECT_EQ(data.debugLevelOrder, (std::vector<std::string>{"A.itx", "B.itx", "Gone.itx", "C.itx"}));
    // The files must exist before BuildSegmentList runs; an empty object is enough, since presence
    // is what counts here.
    for (const char* name : {"A.itx", "B.itx", "C.itx"})
        Engine::Testing::TempFolders::Put(folders.Bundle() / InfiniteLevelGenerator::kSegmentFolder / name, "{}");
    InfiniteLevelGenerator generator(&data, 1);
    generator.BuildSegmentList();
    EXPECT_EQ(generator.GetSegmentNames(), (std::vector<std::string>{"C.itx", "B.itx", "A.itx"}));
    // With a debug order the indices run in sequence and start over after the last.
    for (int expected : {0, 1, 2, 0, 1})
        EXPECT_EQ(generator.NextSegment(), expected);
}

TEST(InfiniteLevelGeneratorTest, AnEmptyOrderGivesNoSegmentsInsteadOfFailing)
{
    const InfiniteLevelData data = Read(R"({"LevelConstructionData": {"difficultyOrder": []}})");
    InfiniteLevelGenerator generator(&data, 1);
    EXPECT_TRUE(generator.BuildSegmentList().empty());
    EXPECT_EQ(generator.NextSegment(), -1);
}

TEST(InfiniteLevelGeneratorTest, ToastsBucketsAndWeightedBubbles)
{
    const InfiniteLevelData data = Read(R"({"LevelConstructionData": {"toastTiers": [100, 200]},
        "BucketData": {"threshold": 50, "amountToFire": 4,
                       "bubblesToFire": [{"weight": 0, "bubbleType": 3}, {"weight": 5, "bubbleType": 9}, {"weight": 1, "bubbleType": 4}]}})");
    InfiniteLevelGenerator generator(&data, 1);
    // A count of 250 passes both tiers, yet a call gives one at a time. After Reset, 150 passes
    // 100 but not 200, so the second call already gives -1.
    for (int expected : {0, 1, -1})
        EXPECT_EQ(generator.TakeToastTier(250), expected);
    generator.Reset();
    EXPECT_EQ(generator.TakeToastTier(150), 0);
    EXPECT_EQ(generator.TakeToastTier(150), -1);

    // 120 / 50 = 2.4 lies in the third bucket, which is full at 150.
    EXPECT_FLOAT_EQ(generator.UpdateBucket(120), 2.4f);
    EXPECT_EQ(generator.GetBucketIndex(), 3u);
    EXPECT_EQ(generator.GetNextBucketCount(), 150u);
    EXPECT_EQ(generator.GetAmountToFire(), 4);
    // The weightless entry is dropped; the lighter one comes first, so draws 0 and 1 stop
    // at it. The picks come from the run's seed.
    std::vector<uint32_t> picked;
    for (int i = 0; i < 100; ++i)
        picked.push_back(generator.PickBubbleToFire());
    EXPECT_EQ(std::set<uint32_t>(picked.begin(), picked.end()), (std::set<uint32_t>{4, 9}));
    // This generator skips the toast and bucket calls made on the first, so equal picks also show
    // that those calls use no random draws.
    InfiniteLevelGenerator again(&data, 1);
    for (const uint32_t expected : picked)
        ASSERT_EQ(again.PickBubbleToFire(), expected);
    const InfiniteLevelData none = Read(R"({"BucketData": {"bubblesToFire": []}})");
    EXPECT_EQ(InfiniteLevelGenerator(&none, 1).PickBubbleToFire(), 0u);

    // A threshold of 0 would divide by zero: the default stays.
    const InfiniteLevelData zero = Read(R"({"BucketData": {"threshold": 0}})");
    EXPECT_EQ(zero.threshold, 99999);
}

} // namespace
} // namespace Kelvane::Fizzgrove
