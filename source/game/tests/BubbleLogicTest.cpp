/*
 * Checks how BubbleLogic turns level data into a board: the rules for flowers, the mapping of
 * layout colours, the placing of level codes in cells, the wanted pig and the pages of an endless
 * run. The fixture pairs a temporary bundle folder with a BoardRig, so a test puts files in the
 * bundle, has the logic load them and then looks at the logic's counters and maps or at the rig's
 * cells. Draws come from the C random generator, which the tests that depend on them seed first.
 */
#include "engine/Application/Application.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/EventWantedPigsProperties.h"
#include "source/game/Game.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/tests/BoardTesting.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace Kelvane::Fizzgrove {
namespace {

using namespace Testing;
using Engine::Testing::TempFolders;
using ColourId = BubbleBase::eBubbleColour;

LevelData::ColourSet Colours(std::initializer_list<int32_t> _colours)
{
    LevelData::ColourSet set;
    for (const int32_t colour : _colours)
        set.Add(ColourId(colour));
    return set;
}

class BubbleLogicTest : public ::testing::Test {
protected:
    // Writing the file and loading it belong together: the logic keeps the rules it last loaded,
    // so a new file alone would change nothing for the test.
    void WriteRules(const std::string& _text)
    {
        TempFolders::Put(m_folders.Bundle() / BubbleLogic::kRulesFile, _text);
        m_rig.logic->LoadShotCounterRules();
    }
    BubbleLogic& Logic() { return *m_rig.logic; }

    // Declared ahead of the rig, so that the temporary folders exist before the logic is built and
    // are removed after it is gone.
    TempFolders m_folders;
    BoardRig m_rig;
};

TEST_F(BubbleLogicTest, WithoutTheRulesFileEveryRuleIsTenAndEveryCandidateEquallyLikely)
{
    // No file, a file that is not JSON (its parse error is logged with the file), one that is not an object.
    for (const char* text : {"", "{\"flower_logic\": {", "[1, 2]"}) {
        testing::internal::CaptureStderr();
        // The empty text stands for no file at all, so this pass has to come first: the later
        // passes leave a file behind in the bundle.
        if (*text != '\0')
            WriteRules(text);
        else
            Logic().LoadShotCounterRules();
        const std::string logged = testing::internal::GetCapturedStderr();
        // Only the broken JSON, the one text that starts with a brace, may log. The missing file
        // and the array are accepted silently, and the three of them end with the same defaults.
        EXPECT_EQ(logged.empty(), text[0] != '{') << logged;
        for (const ShotCounterRules* rules : {&Logic().GetFlowerRules(), &Logic().GetSplashFlowerRules()}) {
            EXPECT_EQ(rules->numberOfPlayerShots, 10) << text;
            EXPECT_EQ(rules->numberOfBubblesToSpawn, 10);
            EXPECT_EQ(rules->spawnInBottomXRows, 10);
            for (const SpawnCandidate& candidate : rules->candidates)
                EXPECT_EQ(candidate.weight, 10);
        }
    }
    const ShotCounterRules& rules = Logic().GetSplashFlowerRules();
    std::map<int32_t, int32_t> drawn;
    // Seven equal weights of 10 give about 7000 / 7 = 1000 draws for each kind. The standard
    // deviation is about 29, so the margin of 150 is some five times that.
    std::srand(17);
    for (int i = 0; i < 7000; ++i)
        ++drawn[rules.PickCandidate().kind];
    ASSERT_EQ(drawn.size(), 7u);
    for (const auto& [kind, count] : drawn) {
        EXPECT_TRUE(BubbleBase::IsOneOf(kind, {36, 37, 46, 47, 11, 10, 5}));
        EXPECT_NEAR(count, 1000, 150) << kind;
    }
}

TEST_F(BubbleLogicTest, RulesComeFromTheFileAndWeightsOfZeroGiveTheBomb)
{
    WriteRules(R"({"flower_logic": {"number_of_player_shots": 80, "fruit_bomb": 0, "fruit_splash": 0,
                   "fruit_plus": 0, "fruit_minus": 0, "fruit_blitz": 0, "fruit_spike": 0, "mushroom": 0},
                   "splash_flower_logic": {"number_of_player_shots": 75, "spawn_in_bottom_x_rows": "3"}})");
    // The flower's seven weights add up to 0, so there is nothing to draw between, and kind 36 has
    // to come back however often it is asked.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Logic().GetFlowerRules().PickCandidate().kind, 36);
    // A value of another type takes the default.
    EXPECT_EQ(Logic().GetSplashFlowerRules().spawnInBottomXRows, 10);

    // 80 is more than a flower counts: the layout's counter stays; 75 is taken.
    EXPECT_EQ(Logic().PlaceCellBubble(0, {4, 2}, BubbleBase::BubbleType{51, 0, 0, 3}).marker, 3);
    EXPECT_EQ(Logic().PlaceCellBubble(0, {7, 2}, BubbleBase::BubbleType{54, 0, 0, 3}).marker, 75);
    // The flower's children sit below it, each leading back to it.
    m_rig.model->SetForecasting(false);
    // The flower is in row 2 and the child is looked up in row 3, the row below. It was not placed
    // by the test: placing kind 51 created it.
    ActorPackBubble* child = m_rig.At({3, 3});
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetType().kind, 52);
    EXPECT_EQ(m_rig.model->ResolveLinkParent(child), m_rig.At({4, 2}));
    // The bubble on the board carries the same counter as the one PlaceCellBubble returned, so the
    // 80 from the file did not slip in on the way.
    EXPECT_EQ(m_rig.At({4, 2})->GetType().marker, 3);
}

TEST_F(BubbleLogicTest, LayoutColoursMapOntoThePoolAndTheOthersOntoWhatIsLeft)
{
    MapDescriptionLevelDetails details;
    details.packColours = Colours({3, 5});
    details.packColourPool = Colours({1, 2});
    std::set<std::vector<int32_t>> seen;
    for (int32_t seed = 1; seed <= 1000; ++seed) {
        std::srand(uint32_t(seed));
        // A new logic for each seed keeps an earlier colour map from affecting this one. The seed
        // is set before BuildColourSets, which makes the draws.
        BubbleLogic logic(13, 22, m_rig.model.get());
        logic.BuildColourSets(details);
        const std::map<int32_t, int32_t>& map = logic.GetColourMap();
        // The map covers the eight colours and gives no target twice: 3 and 5 share out the pool
        // {1, 2}, and the six other colours share out 3 to 8. Two colours that differ in the
        // layout therefore still differ on the board.
        ASSERT_EQ(map.size(), 8u);
        EXPECT_EQ((std::set<int32_t>{map.at(3), map.at(5)}), (std::set<int32_t>{1, 2}));
        std::set<int32_t> others;
        for (const int32_t colour : {1, 2, 4, 6, 7, 8})
            others.insert(map.at(colour));
        EXPECT_EQ(others, (std::set<int32_t>{3, 4, 5, 6, 7, 8}));
        // No random pool: random bubbles take the layout's colours as mapped, in order.
        ASSERT_EQ(logic.GetActiveColours().GetCount(), 2u);
        EXPECT_EQ(int32_t(logic.GetActiveColours()[0]), map.at(3));
        EXPECT_EQ(int32_t(logic.GetActiveColours()[1]), map.at(5));
        // A std::map is walked in key order, so this lists the targets of colours 1 to 8 and
        // identifies the whole map. There are 2! * 6! = 1440 possible ones, which makes more than
        // 100 among 1000 seeds an easy mark.
        std::vector<int32_t> order;
        for (const auto& [from, to] : map)
            order.push_back(to);
        seen.insert(order);
    }
    // Every seed draws afresh: the maps differ.
    EXPECT_GT(seen.size(), 100u);
}

TEST_F(BubbleLogicTest, RandomColoursComeFromTheActiveListOrAllEight)
{
    std::set<int32_t> drawn;
    std::srand(3);
    // No colour sets are built in this test, so the draw falls back to colours 1 to 8. With 400
    // draws the chance of missing one of them is negligible.
    for (int i = 0; i < 400; ++i)
        drawn.insert(Logic().RandomColour());
    EXPECT_EQ(drawn, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(BubbleLogicTest, APoolShorterThanTheLayoutColoursIsLoggedNotFatal)
{
    MapDescriptionLevelDetails details;
    details.levelName = "level_0042";
    details.packColours = Colours({3, 5, 6});
    details.packColourPool = Colours({1});
    testing::internal::CaptureStderr();
    // The pool holds one colour for three layout colours. The lowest, 3, takes the 1; 5 and 6 find
    // nothing left and map to themselves, and the map still has its eight entries.
    Logic().BuildColourSets(details);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("colour pool runs out"), std::string::npos) << logged;
    const std::map<int32_t, int32_t>& map = Logic().GetColourMap();
    EXPECT_EQ(map.at(3), 1);
    EXPECT_EQ(map.at(5), 5);
    EXPECT_EQ(map.at(6), 6);
    EXPECT_EQ(map.size(), 8u);
}

TEST_F(BubbleLogicTest, CellsOutsideTheForecastAreLoggedAndLeftEmpty)
{
    MapDescriptionLevelDetails details;
    details.levelName = "level_0042";
    // A core of kind 17 in the top row: its two children would lie above the board.
    std::vector<int32_t> codes(11 * 120, 2);
    // Index 3 of the top row ends up in board column 4: level columns count from 0, while their
    // board columns begin at 1. The same shift applies to the pigs further down.
    codes[3] = 19;
    testing::internal::CaptureStderr();
    Logic().SetupLevel(details, {codes}, 120);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("level_0042: 120 rows"), std::string::npos) << logged;
    EXPECT_NE(logged.find("(4, -1) lies outside"), std::string::npos) << logged;
    EXPECT_EQ(m_rig.At({4, 0})->GetType().kind, 17);
    // Of the 120 rows the first 22 are placed, 11 bubbles in each, which makes 242. The core
    // counts as one of them, and its two children outside the board add nothing.
    EXPECT_EQ(m_rig.model->CountPlacedBubbles(), 22 * 11);
}

// An application with the event service holding one "Wanted_Pigs" event.
class WantedPigTest : public BubbleLogicTest {
protected:
    WantedPigTest()
    {
        auto* service = new EventService();
        m_app.AddComponent(service);
        auto* event = new EventWantedPigsProperties();
        event->SetEventType("Wanted_Pigs");
        event->SetState(EventProperties::kStateActive);
        event->SetWantedPigMode(1);
        service->AddEvent(event);
        // The flag is static and would outlast the test, so the destructor clears it; otherwise
        // later tests would run as wanted pig levels.
        Game::SetWantedPigLevel(true);
    }
    ~WantedPigTest() override { Game::SetWantedPigLevel(false); }

    // Two pigs (code 31) in the top row.
    void LoadTwoPigs(int32_t _reservedCount)
    {
        MapDescriptionLevelDetails details;
        details.reservedCount = _reservedCount;
        std::vector<int32_t> codes(11, 0);
        // Indexes 2, 6 and 8 become board columns 3, 7 and 9. The ordinary bubble of code 1 is
        // there to show that it is neither counted as a pig nor changed into one.
        codes[2] = 31;
        codes[6] = 31;
        codes[8] = 1;
        Logic().SetupLevel(details, {codes}, 1);
    }

    WindowlessApplication m_app;
};

// Pigs hang loose in their cells: the kind of the one loose bubble there.
int32_t LoosePigKind(const ActorPackBubble* _holder)
{
    // Gives -1 unless the cell has a holder that is itself off the board and carries exactly one
    // loose bubble, so a pig placed like an ordinary bubble fails the comparison.
    if (_holder == nullptr || _holder->IsOnBoard() || _holder->m_freeBubbles.GetCount() != 1)
        return -1;
    return _holder->m_freeBubbles[0]->type.kind;
}

TEST_F(WantedPigTest, ModeOneTurnsTheLastCountedPigIntoTheWantedOne)
{
    // With a count of 2 the second pig is the last one counted and turns into kind 66, while the
    // first stays 32. The wanted pig still belongs to the pig counter, which therefore reads 2.
    LoadTwoPigs(2);
    EXPECT_EQ(LoosePigKind(m_rig.At({3, 0})), 32);
    EXPECT_EQ(LoosePigKind(m_rig.At({7, 0})), 66);
    EXPECT_EQ(m_rig.At({7, 0})->m_freeBubbles[0]->type, (BubbleBase::BubbleType{66, 0, 8192}));
    EXPECT_EQ(Logic().GetCounter(BubbleLogic::eCounter_Pigs), 2);
    // Loose pigs are not placed bubbles.
    EXPECT_EQ(Logic().GetCounter(BubbleLogic::eCounter_Placed), 1);
}

TEST_F(WantedPigTest, WithoutACountNoBubbleBecomesTheWantedPig)
{
    // A count of 0 has no last pig to replace. Both pigs stay kind 32, the empty cell stays empty
    // and the ordinary bubble keeps its kind.
    LoadTwoPigs(0);
    EXPECT_EQ(m_rig.At({1, 0}), nullptr);
    EXPECT_EQ(LoosePigKind(m_rig.At({3, 0})), 32);
    EXPECT_EQ(LoosePigKind(m_rig.At({7, 0})), 32);
    EXPECT_EQ(m_rig.At({9, 0})->GetType().kind, 1);
}

TEST_F(BubbleLogicTest, AnEndlessRunReadsOnePagePerSegmentOfItsGenerator)
{
    const std::string level = R"({"version": 1, "bubbles": ["1,2,3,4,5,6,7,8,1,2,3", "1,1,0,0,0,0,0,0,0,0,0"]})";
    const auto segments = m_folders.Bundle() / InfiniteLevelGenerator::kSegmentFolder;
    TempFolders::Put(segments / "segment_a.itx", level);
    TempFolders::Put(segments / "segment_b.itx", R"({"version": 1, "bubbles": ["2,2,2,2,2,2,2,2,2,2,2"]})");
    TempFolders::Put(m_folders.Bundle() / "world/map_infinite/levels/endless.itx", level);
    MapDescriptionLevelDetails details;
    ASSERT_TRUE(details.LoadLevel(1, "map_infinite", "endless"));
    // A fixed order plays its segments last to first.
    InfiniteLevelDataManager& data = InfiniteLevelDataManager::GetInstance();
    // The data manager is a singleton, so this order would carry over into other tests; the end of
    // the test reads an empty one for that reason. It has to be set before the level builder is
    // created.
    data.Read(Testing::Parse(R"({"DebugMetaData": {"debugLevelOrder": ["segment_b.itx", "segment_a.itx"]}})"), Json::Value());
    InfiniteLevelManager manager;
    manager.CreateLevelBuilder();
    std::vector<BubbleLogic::GridPage> pages;
    int32_t rows = 0;
    ASSERT_TRUE(Logic().SetupGeneratedLevel(details, pages, rows, manager));
    ASSERT_EQ(pages.size(), 2u);
    // Segment a comes first with two rows and segment b second with one. The result is 2 and not
    // their sum of 3, so it must not be taken for the length of the run.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(pages[1][0], 2);

    manager.DestroyLevelBuilder();
    testing::internal::CaptureStderr();
    // Without a builder there is no run to take segments from, and the call reports failure. The
    // capture around it keeps the expected log out of the test output.
    EXPECT_FALSE(Logic().SetupGeneratedLevel(details, pages, rows, manager)) << "no run, no segments";
    testing::internal::GetCapturedStderr();
    data.Read(Testing::Parse(R"({"DebugMetaData": {"debugLevelOrder": []}})"), Json::Value());
}

} // namespace
} // namespace Kelvane::Fizzgrove
