// The map HUD's friends leaderboard over the shipped row layout and the leaderboard
// manager's cached scores; the player is the only one it knows (no friend list).
#include "source/game/hud/HudLeaderBoardList.h"

#include "engine/Core/Platform.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Graphics/FontRegistry.h"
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
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

// The account only has to be unknown to the friend list; the tests use it to tell entries apart
// when reading the code, as rows show such players as "Friend".
std::shared_ptr<LeaderboardScore> Score(uint64_t _points, const char* _account)
{
    auto score = std::make_shared<LeaderboardScore>();
    score->score = _points;
    score->accountId = _account;
    return score;
}

// Runs the list on a pane of its own with the shipped row layout. The progress logic, the
// leaderboard manager and the HUD are singletons, so each test starts from a reset HUD and leaves
// all three cleared.
class HudLeaderBoardListTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        UseHudBundle();
        // Loaded once for the suite, as the tests only take rows from it; each test holds its own
        // reference.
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
        // The list goes first, while the singletons it works with are still there.
        list.reset();
        logic.ResetPlayer();
        HiveletLeaderBoardManager::DestroyInstance();
        Hud::GetInstance().Reset();
    }

    // A list pointed at the level, with the friends' scores best first and the player's best.
    void Show(std::vector<std::shared_ptr<LeaderboardScore>> _scores, uint32_t _best, int32_t _mode = 0)
    {
        list = std::make_unique<HudLeaderBoardList>(pane.Get(), layout.Get());
        // Order matters: a refresh drops the cached boards, so the scores are put in only after
        // Refresh and SetLevel, and UpdateRows then fills the rows from them.
        list->Refresh(_mode);
        list->SetLevel(level);
        // A best of 0 leaves the player's record alone. Bests only rise, so a second call in the
        // same test needs a higher one or a reset.
        if (_best > 0)
            logic.RecordStarsAndScore(*level, _best, 1);
        HiveletLeaderBoardManager::GetInstance().GetLevelScores(*level) = std::move(_scores);
        list->UpdateRows(level);
    }

    std::string Text(size_t _row, const char* _label) const
    {
        // Neither the lookup nor the cast is checked: the row must exist and the label must be in
        // the template.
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
    // Rows stand side by side with 10 units before, between and after them. For a width of 100 the
    // third row starts at 10 + 2 * 110 = 230, and five rows take 10 + 5 * 110 = 560.
    EXPECT_FLOAT_EQ(HudSection::PositionOf(list->GetRows()[2]).x, 10.0f + 2.0f * (width + 10.0f));
    EXPECT_FLOAT_EQ(list->GetContentLength(), 10.0f + 5.0f * (width + 10.0f));
    // Keeping the pointer shows whether the rows were rebuilt; an equal count would not.
    HudLeaderBoardWidget* first = list->GetRows()[0];
    list->SetMode(0);
    EXPECT_EQ(list->GetRows()[0], first) << "the same mode again keeps the rows";
    list->SetMode(1);
    EXPECT_EQ(list->GetRows().size(), 11u);
    // Had the five rows of mode 0 stayed in the pane, there would be 16.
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
    // No scores are given here: a refresh and a level are enough to show the player's own row.
    rows.Refresh(0);
    rows.SetLevel(level);
    ASSERT_TRUE(rows.GetRows()[0]->IsVisible()) << "the player's row";
    const Engine::Rect box = bar->GetContentRect();
    // Bar and row have different parents, so both are brought into world coordinates before they
    // are compared.
    const Engine::Vec2 low = bar->GetWorldTransform().TransformPoint(Engine::Vec2(box.minX, box.minY));
    const Engine::Vec2 high = bar->GetWorldTransform().TransformPoint(Engine::Vec2(box.maxX, box.maxY));
    const Engine::Vec2 row = rows.GetRows()[0]->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f));
    EXPECT_TRUE(row.x >= low.x && row.x <= high.x && row.y >= low.y && row.y <= high.y)
        << "row at " << row.x << ", " << row.y << "; bar from " << low.x << ", " << low.y << " to " << high.x << ", "
        << high.y;
}

// A box of a node's own coordinates on the screen.
Engine::Rect OnScreen(Engine::Node* _node, const Engine::Rect& _box)
{
    // Only two opposite corners are transformed, which gives the right box as long as the node is
    // neither turned nor mirrored.
    const Engine::Mtx44& world = _node->GetWorldTransform();
    const Engine::Vec2 low = world.TransformPoint(Engine::Vec2(_box.minX, _box.minY));
    const Engine::Vec2 high = world.TransformPoint(Engine::Vec2(_box.maxX, _box.maxY));
    return Engine::Rect{low.x, low.y, high.x, high.y};
}

// Where a label's text stands on its parent: centred on its anchor at its drawn size.
Engine::Rect TextBox(TextLabel* _label)
{
    // For an anchor of (100, 20) and a drawn size of 60 by 10 the box runs from (70, 15) to (130,
    // 25). The result is in the parent's coordinates, so compare it only with boxes of that
    // parent.
    const Engine::Vec2 at = _label->GetAnchor();
    const Engine::Vec2 half = _label->GetScaledSize() * 0.5f;
    return Engine::Rect{at.x - half.x, at.y - half.y, at.x + half.x, at.y + half.y};
}

bool Inside(const Engine::Rect& _inner, const Engine::Rect& _outer)
{
    // Half a unit of tolerance on each side: an edge 0.4 outside still passes, one 0.6 outside
    // does not.
    constexpr float kSlack = 0.5f;
    return _inner.minX >= _outer.minX - kSlack && _inner.minY >= _outer.minY - kSlack
        && _inner.maxX <= _outer.maxX + kSlack && _inner.maxY <= _outer.maxY + kSlack;
}

std::string Describe(const Engine::Rect& _box)
{
    return "(" + std::to_string(_box.minX) + ", " + std::to_string(_box.minY) + ")-(" + std::to_string(_box.maxX) + ", "
        + std::to_string(_box.maxY) + ")";
}

// Through the map HUD on each window shape: its bar on the window's bottom edge, each card on
// the bar, and on each card the rank in its corner, the name and the score on their own lines.
TEST_F(HudLeaderBoardListTest, OnEachWindowTheHudsBarAndItsCardsStayInside)
{
    Content::Testing::LoadBundlePack("GUI");
    // The texts are measured in the shipped fonts; the program's other tests measure without them.
    Content::Testing::LoadBundlePack("fonts_EN");
    ASSERT_TRUE(Engine::LoadFonts(Engine::GetFontMap(), "fonts_EN.json"));
    // A destructor does the clean-up because a failed ASSERT returns from the test at once, and
    // the fonts, the screen size and the HUD are shared with other tests.
    struct Restore {
        uint32_t screen = Engine::GetScreenSize();
        ~Restore()
        {
            Engine::UnloadFonts(Engine::GetFontMap(), "fonts_EN.json");
            // The size is packed with the width in the low 16 bits and the height above them: 640
            // by 1040 is 0x04100280.
            Engine::SetScreenSize(screen & 0xFFFF, screen >> 16);
            Hud::DestroyInstance();
        }
    } restore;
    // Between the 90000 and the 100 given below, so the player is second of three and all three
    // kinds of card position are filled.
    logic.RecordStarsAndScore(*level, 48250, 1);
    for (const auto& [width, height] : {std::pair{640u, 1040u}, std::pair{640u, 960u}, std::pair{800u, 1040u}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // The size is set before the HUD is made anew, so that it is laid out for this window and
        // not for the previous one.
        Engine::SetScreenSize(width, height);
        Hud::DestroyInstance();
        Hud& hud = Hud::GetInstance();
        // The maker has to be known before the layout is requested, as binding the layout is what
        // makes the list.
        hud.SetLeaderboardListMaker(&HudLeaderBoardList::Make);
        hud.OnLayoutRequested();
        hud.Update();
        ASSERT_TRUE(hud.IsLayoutBound());
        HudSection* section = hud.GetSection(Hud::eSection_Leaderboard);
        ASSERT_NE(section, nullptr);
        section->Show();
        // The section is given a full second after Show before its position on the screen is
        // measured.
        section->Update(1000.0f);
        section->Update(16.0f);
        auto* rows = static_cast<HudLeaderBoardList*>(hud.GetLeaderboardList());
        ASSERT_NE(rows, nullptr);
        rows->Refresh(0);
        rows->SetLevel(level);
        HiveletLeaderBoardManager::GetInstance().GetLevelScores(*level) = {Score(90000, "a"), Score(100, "b")};
        rows->UpdateRows(level);

        auto* plate = dynamic_cast<Widget*>(section->GetNode()->FindDescendant("background"));
        ASSERT_NE(plate, nullptr);
        const Engine::Rect bar = OnScreen(plate, plate->GetContentRect());
        EXPECT_NEAR(bar.maxY, float(height), 1.0f) << "the bar stands on the window's bottom edge";
        EXPECT_TRUE(Inside(bar, Engine::Rect{0.0f, 0.0f, float(width), float(height)})) << Describe(bar);
        // Counted so that the loop cannot pass by finding no visible card.
        size_t shown = 0;
        for (HudLeaderBoardWidget* row : rows->GetRows()) {
            if (!row->IsVisible())
                continue;
            ++shown;
            auto* card = static_cast<Widget*>(row->GetFirstChild());
            const Engine::Rect cardBox = card->GetContentRect();
            const Engine::Rect onScreen = OnScreen(card, cardBox);
            EXPECT_TRUE(Inside(onScreen, bar)) << "card " << Describe(onScreen) << " on the bar " << Describe(bar);
            // The quarter with the lower x and y. As y grows downwards on the screen, this is the
            // card's top left.
            const Engine::Rect corner{cardBox.minX, cardBox.minY, (cardBox.minX + cardBox.maxX) / 2.0f,
                                      (cardBox.minY + cardBox.maxY) / 2.0f};
            auto* rankLabel = static_cast<TextLabel*>(card->FindDescendant("friend_pos"));
            // Without fonts the text could measure as nothing, and an empty box would fit
            // anywhere.
            ASSERT_GT(rankLabel->GetSize().y, 0.0f) << "measured in its font";
            const Engine::Rect rank = TextBox(rankLabel);
            EXPECT_TRUE(Inside(rank, corner)) << "rank " << Describe(rank) << " in the corner " << Describe(corner);
            const Engine::Rect name = TextBox(static_cast<TextLabel*>(card->FindDescendant("friend_name")));
            const Engine::Rect score = TextBox(static_cast<TextLabel*>(card->FindDescendant("friend_score")));
            EXPECT_TRUE(Inside(name, cardBox)) << "name " << Describe(name);
            EXPECT_TRUE(Inside(score, cardBox)) << "score " << Describe(score);
            // With y growing downwards, the name's lower edge must not pass the score's upper edge
            // by more than the half unit.
            EXPECT_LE(name.maxY, score.minY + 0.5f) << "the name's line ends where the score's begins";
        }
        EXPECT_EQ(shown, 3u);
        // The next window starts without cached scores.
        HiveletLeaderBoardManager::DestroyInstance();
    }
}

TEST_F(HudLeaderBoardListTest, ThePlayerStandsWhereTheirBestPutsThem)
{
    // 800 falls between 900 and 700, which makes the player second.
    Show({Score(900, "a"), Score(700, "b"), Score(500, "c")}, 800);
    // Players the friend list does not know show as "Friend" with no score.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Friend 1 -", "You 2 800", "Friend 3 -", "Friend 4 -"}));
    EXPECT_FALSE(list->GetRows()[4]->IsVisible());
    // For a width of 100 the four filled rows give 500.
    EXPECT_FLOAT_EQ(list->GetContentLength(), 4.0f * list->GetRowWidth() + 100.0f);

    // An equal score puts the player above the friend.
    Show({Score(900, "a"), Score(800, "b")}, 800);
    // Both have 800, and the player takes rank 2 while the friend moves to 3.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Friend 1 -", "You 2 800", "Friend 3 -"}));

    // Without friends' scores the player stands alone (a fresh profile: bests only rise).
    logic.ResetPlayer();
    // After the reset 300 can be recorded; against the earlier 800 it would have changed nothing.
    Show({}, 300);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"You 1 300"}));
}

TEST_F(HudLeaderBoardListTest, WithMoreFriendsThanRowsTheLastRowIsThePlayersWithTheirRank)
{
    std::vector<std::shared_ptr<LeaderboardScore>> scores;
    // Ten scores from 1000 down to 100. The counter is unsigned, but steps of 100 land exactly on
    // 0 and end the loop before it could wrap.
    for (uint64_t points = 1000; points > 0; points -= 100)
        scores.push_back(Score(points, "f"));
    Show(scores, 250);
    const std::vector<std::string> rows = Shown();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3], "Friend 4 -");
    // The scores from 1000 to 300 lie above 250, so the row in fifth place carries rank 9.
    EXPECT_EQ(rows[4], "You 9 250") << "eight friends score above 250";

    // Ranked inside the rows, the last row keeps its own number.
    Show({Score(900, "a"), Score(800, "b"), Score(700, "c"), Score(600, "d"), Score(500, "e"), Score(400, "f")}, 950);
    // 950 beats the best friend's 900. The player already has a row at the front, so the last one
    // goes to the fourth friend, ranked 5.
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
    // The rows belong to the level last set, so an answer for another one must not empty or refill
    // them.
    list->UpdateRows(other);
    EXPECT_EQ(Shown().size(), 2u);

    // Refreshing drops every board but brings the shown level's back for its answer.
    list->Refresh(0);
    // The shown level's board exists again right after the refresh, ready to receive its scores,
    // while the other level's is gone.
    EXPECT_TRUE(HiveletLeaderBoardManager::GetInstance().GetCache().HasFriendsBoard(LeaderboardManager::LevelId(*level)));
    EXPECT_FALSE(HiveletLeaderBoardManager::GetInstance().GetCache().HasFriendsBoard(LeaderboardManager::LevelId(*other)));

    list->Suspend();
    list->Update(); // blocked until no screen is in transition; with none, released at once
    HiveletLeaderBoardManager::GetInstance().GetLevelScores(*level) = {};
    list->UpdateRows(level);
    // With the friend's score gone the player moves from second to first, which proves that the
    // refill did run after the suspension.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"You 1 100"}));
}

TEST(HudLeaderBoardListNames, ShortenName)
{
    // As the cases show, a first name of more than six characters is cut to six and given dots,
    // one of five or six stands alone, and a shorter one gets the initial of the second name.
    // "Léonore" keeps six characters, not six bytes, as é takes two in UTF-8. "Ana " has a space
    // but nothing after it, so only the dot is added.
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
