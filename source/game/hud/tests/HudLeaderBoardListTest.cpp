// The map HUD's friends leaderboard over the shipped row layout and the leaderboard
// manager's cached scores; the player is the only one it knows (no friend list).
#include "source/game/hud/HudLeaderBoardList.h"

#include "engine/Core/SharedPtr.h"
#include "source/game/hud/HudLeaderBoardWidget.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/HudSection.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

std::shared_ptr<LeaderboardScore> Score(uint64_t _points, const char* _account)
{
    auto score = std::make_shared<LeaderboardScore>();
    score->score = _points;
    score->accountId = _account;
    return score;
}

class HudLeaderBoardListTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        UseHudBundle();
        s_layout = Engine::SharedPtr<Scene>(Scene::Load("rom://screen_friends_leaderboard.json"));
    }
    static void TearDownTestSuite() { s_layout = Engine::SharedPtr<Scene>(); }

    HudLeaderBoardListTest()
    {
        Hud::GetInstance().Reset();
        layout = s_layout;
        pane = Engine::SharedPtr<ScrollPane>(new ScrollPane("leaderboard_scrollpane"));
        level = logic.GetWorldDataModel().GetOrCreateLevel(1, 12);
    }
    ~HudLeaderBoardListTest() override
    {
        list.reset();
        logic.ResetPlayer();
        HiveletLeaderBoardManager::DestroyInstance();
        Hud::GetInstance().Reset();
    }

    // A list pointed at the level, with the friends' scores best first and the player's best.
    void Show(std::vector<std::shared_ptr<LeaderboardScore>> _scores, uint32_t _best, int32_t _mode = 0)
    {
        list = std::make_unique<HudLeaderBoardList>(pane.Get(), layout.Get());
        list->Refresh(_mode);
        list->SetLevel(level);
        if (_best > 0)
            logic.RecordStarsAndScore(*level, _best, 1);
        HiveletLeaderBoardManager::GetInstance().GetLevelScores(*level) = std::move(_scores);
        list->UpdateRows(level);
    }

    std::string Text(size_t _row, const char* _label) const
    {
        return static_cast<TextLabel*>(list->GetRows()[_row]->FindDescendant(_label))->GetText().CStr();
    }
    // "name rank score" of each shown row.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> rows;
        for (size_t i = 0; i < list->GetRows().size(); ++i)
            if (list->GetRows()[i]->IsVisible())
                rows.push_back(Text(i, "friend_name") + " " + Text(i, "friend_pos") + " " + Text(i, "friend_score"));
        return rows;
    }

    static inline Engine::SharedPtr<Scene> s_layout;
    ProgressLogic& logic = ProgressLogic::GetInstance();
    Engine::SharedPtr<Scene> layout;
    Engine::SharedPtr<ScrollPane> pane;
    MapDescriptionLevel* level = nullptr;
    std::unique_ptr<HudLeaderBoardList> list;
};

TEST_F(HudLeaderBoardListTest, ModesBuildTheirRowsSideBySideOnce)
{
    list = std::make_unique<HudLeaderBoardList>(pane.Get(), layout.Get());
    const float width = list->GetRowWidth();
    ASSERT_GT(width, 0.0f) << "the shipped layout has the row template";
    ASSERT_EQ(list->GetRows().size(), 5u) << "construction builds mode 0";
    EXPECT_FLOAT_EQ(HudSection::PositionOf(list->GetRows()[2]).x, 10.0f + 2.0f * (width + 10.0f));
    EXPECT_FLOAT_EQ(list->GetContentLength(), 10.0f + 5.0f * (width + 10.0f));
    HudLeaderBoardWidget* first = list->GetRows()[0];
    list->SetMode(0);
    EXPECT_EQ(list->GetRows()[0], first) << "the same mode again keeps the rows";
    list->SetMode(1);
    EXPECT_EQ(list->GetRows().size(), 11u);
    EXPECT_EQ(pane->GetContent()->GetChildCount(), 11u) << "the old rows left the pane";
}

// Made over the HUD's own panel, the player's row stands on the panel's bar, not off the screen.
TEST_F(HudLeaderBoardListTest, MadeOverTheHudsPanelItsRowsStandOnTheBar)
{
    Engine::SharedPtr<Scene> hud(Scene::Load("rom://screen_map_hud.json"));
    ASSERT_TRUE(hud);
    Engine::Node* panel = hud->FindDescendant("leaderboard_scrollpane");
    ASSERT_NE(panel, nullptr);
    auto* bar = dynamic_cast<Widget*>(panel->FindDescendant("background"));
    ASSERT_NE(bar, nullptr);
    std::unique_ptr<IHudLeaderboardList> made = HudLeaderBoardList::Make(panel);
    ASSERT_NE(made, nullptr);
    auto& rows = static_cast<HudLeaderBoardList&>(*made);
    rows.Refresh(0);
    rows.SetLevel(level);
    ASSERT_TRUE(rows.GetRows()[0]->IsVisible()) << "the player's row";
    const Engine::Rect box = bar->GetContentRect();
    const Engine::Vec2 low = bar->GetWorldTransform().TransformPoint(Engine::Vec2(box.minX, box.minY));
    const Engine::Vec2 high = bar->GetWorldTransform().TransformPoint(Engine::Vec2(box.maxX, box.maxY));
    const Engine::Vec2 row = rows.GetRows()[0]->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f));
    EXPECT_TRUE(row.x >= low.x && row.x <= high.x && row.y >= low.y && row.y <= high.y)
        << "row at " << row.x << ", " << row.y << "; bar from " << low.x << ", " << low.y << " to " << high.x << ", "
        << high.y;
}

TEST_F(HudLeaderBoardListTest, ThePlayerStandsWhereTheirBestPutsThem)
{
    Show({Score(900, "a"), Score(700, "b"), Score(500, "c")}, 800);
    // Players the friend list does not know show as "Friend" with no score.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Friend 1 -", "You 2 800", "Friend 3 -", "Friend 4 -"}));
    EXPECT_FALSE(list->GetRows()[4]->IsVisible());
    EXPECT_FLOAT_EQ(list->GetContentLength(), 4.0f * list->GetRowWidth() + 100.0f);

    // An equal score puts the player above the friend.
    Show({Score(900, "a"), Score(800, "b")}, 800);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Friend 1 -", "You 2 800", "Friend 3 -"}));

    // Without friends' scores the player stands alone (a fresh profile: bests only rise).
    logic.ResetPlayer();
    Show({}, 300);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"You 1 300"}));
}

TEST_F(HudLeaderBoardListTest, WithMoreFriendsThanRowsTheLastRowIsThePlayersWithTheirRank)
{
    std::vector<std::shared_ptr<LeaderboardScore>> scores;
    for (uint64_t points = 1000; points > 0; points -= 100)
        scores.push_back(Score(points, "f"));
    Show(scores, 250);
    const std::vector<std::string> rows = Shown();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3], "Friend 4 -");
    EXPECT_EQ(rows[4], "You 9 250") << "eight friends score above 250";

    // Ranked inside the rows, the last row keeps its own number.
    Show({Score(900, "a"), Score(800, "b"), Score(700, "c"), Score(600, "d"), Score(500, "e"), Score(400, "f")}, 950);
    EXPECT_EQ(Shown().front(), "You 1 950");
    EXPECT_EQ(Shown().back(), "Friend 5 -");
}

TEST_F(HudLeaderBoardListTest, RefillsWaitWhileSuspendedOrForAnotherLevel)
{
    Show({Score(900, "a")}, 100);
    ASSERT_EQ(Shown().size(), 2u);
    // Another level's scores leave the rows alone.
    MapDescriptionLevel* other = logic.GetWorldDataModel().GetOrCreateLevel(1, 13);
    HiveletLeaderBoardManager::GetInstance().GetLevelScores(*other) = {};
    list->UpdateRows(other);
    EXPECT_EQ(Shown().size(), 2u);

    // Refreshing drops every board but brings the shown level's back for its answer.
    list->Refresh(0);
    EXPECT_TRUE(HiveletLeaderBoardManager::GetInstance().GetCache().HasFriendsBoard(LeaderboardManager::LevelId(*level)));
    EXPECT_FALSE(HiveletLeaderBoardManager::GetInstance().GetCache().HasFriendsBoard(LeaderboardManager::LevelId(*other)));

    list->Suspend();
    list->Update(); // blocked until no screen is in transition; with none, released at once
    HiveletLeaderBoardManager::GetInstance().GetLevelScores(*level) = {};
    list->UpdateRows(level);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"You 1 100"}));
}

TEST(HudLeaderBoardListNames, ShortenName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Anna Smith", "Anna S."},   {"Christop Lee", "Christ..."}, {"Maria Lopez", "Maria"},
        {"Marcus Aurel", "Marcus"},  {"Bartholome", "Bartho..."},   {"Zoe", "Zoe"},
        {"Léonore", "Léonor..."},    {"Ana ", "Ana ."},             {"", ""},
    };
    for (const auto& [name, shortened] : cases)
        EXPECT_EQ(HudLeaderBoardList::ShortenName(name), shortened) << name;
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
