/*
 * Tests the summary screens from the score count-up and the quest panels to the win and lose
 * popups on their shipped layouts. A LevelSummaryResult, mostly made by Won after the progress is
 * stored, goes into a screen or into SummaryWorld; the checks then read the router, the map's
 * pending action, the panel states or the player. Hud, ProgressLogic, SummaryWorld and the service
 * manager are shared instances, so the fixtures put them back. With the window fixture,
 * transitions advance only through clock.Step and window.Update, which is why Settle stands around
 * most showings.
 */
#include "source/maphud/SummaryScreens.h"

#include "crosslane/ConnectivityServiceIOS.h"
#include "crosslane/Hivelet/tests/ShowingAdsService.h"
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Scenegraph/tests/FakeClock.h"
#include "source/Questbook/Types.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Game.h"
#include "source/game/hud/ProgressBar.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"
#include "source/screens/LevelInfo/LevelInfoScreen.h"
#include "source/screens/Map/MapScreen.h"
#include "source/screens/SummaryScreen/SummaryWorld.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// Counts up over 2.5 s of 16 ms frames (the summaries advance it by twice the frame time).
uint32_t CountAfter(ScoreCountUp& _count, uint32_t _ms)
{
    // Whole frames only, so the time is rounded up: 500 ms take 32 frames, which are 512 ms and
    // advance the count by 1024.
    for (uint32_t t = 0; t < _ms; t += 16)
        _count.Advance(2.0f * 16.0f);
    return _count.current;
}

TEST(ScoreCountUp, EasesOutToExactlyTheTargetAtTwoAndAHalfSecondsAndStays)
{
    // 0 and 1 are the smallest counts. 4294967295 is the largest uint32_t and has no exact float,
    // whose nearest value is one too big for the type, so it catches a target that is rebuilt from
    // a float.
    struct Case {
        uint32_t target;
    } cases[] = {{0}, {1}, {10620}, {4294967295u}};
    for (const Case& c : cases) {
        ScoreCountUp count;
        count.Restart(c.target);
        const uint32_t early = CountAfter(count, 500);
        EXPECT_LE(early, c.target);
        // The ratio is meaningless for the small targets: 0 would divide by zero, and 1 can only
        // show 0 or 1.
        if (c.target >= 10620) {
            // Cubic ease-out: after a fifth of the time (0.512 s here) 1 - 0.795^3 of the target.
            EXPECT_NEAR(double(early) / double(c.target), 0.497, 0.005) << c.target;
        }
        // 2016 ms after the first 512 ms make 2528 ms, just past the end at 2500.
        CountAfter(count, 2000 + 16);
        EXPECT_EQ(count.current, c.target) << "at 2.5 s";
        CountAfter(count, 1000);
        EXPECT_EQ(count.current, c.target) << "stays";
        EXPECT_TRUE(count.IsDone());
    }
}

TEST(ScoreCountUp, RestartingBeginsAgainFromZero)
{
    ScoreCountUp count;
    count.Restart(500);
    CountAfter(count, 3000);
    // The first count is finished by now, so this also proves that Restart clears the finished
    // state and not just the number.
    count.Restart(900);
    EXPECT_EQ(count.current, 0u);
    EXPECT_FALSE(count.IsDone());
    EXPECT_EQ(CountAfter(count, 2600), 900u);
}

// Kept at file level because the hook is a plain function pointer, and CanShow can therefore
// capture nothing.
bool s_transitioning = false;
bool CanShow() { return !s_transitioning; }

class SummaryContinueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook is static and shared by all GUI screens, so the previous function is saved here
        // and put back in TearDown.
        m_saved = GUIScreen::s_canShowScreen;
        GUIScreen::s_canShowScreen = CanShow;
    }
    void TearDown() override
    {
        GUIScreen::s_canShowScreen = m_saved;
        s_transitioning = false;
        Hud::GetInstance().Reset();
    }
    bool (*m_saved)() = nullptr;
};

// Two presses during the transition are remembered as one. The first update after it leaves the
// screen, and the second must not leave again, so the count is 1 and not 2.
TEST_F(SummaryContinueTest, ContinueOrBackDuringATransitionLeavesOnceWhenItEnds)
{
    SummaryScreenWin win;
    s_transitioning = true;
    win.HandleBack();
    win.HandleBack();
    win.UpdateScreen(16);
    EXPECT_EQ(win.GetContinueCount(), 0u) << "nothing moves while a transition runs";
    s_transitioning = false;
    win.UpdateScreen(16);
    win.UpdateScreen(16);
    EXPECT_EQ(win.GetContinueCount(), 1u);
    // Outside a transition a press leaves at once.
    win.HandleBack();
    EXPECT_EQ(win.GetContinueCount(), 2u);
}

TEST_F(SummaryContinueTest, WhileTheRatePromptIsDueContinueDoesNothing)
{
    SummaryScreenWin win;
    // With the prompt due, even a press outside a transition neither leaves nor counts.
    win.SetRequestStoreReview(true);
    win.HandleBack();
    EXPECT_EQ(win.GetContinueCount(), 0u);
}

// Summary quest panels as the world builds them on the shipped layout's panel dialog.
class ShippedQuestPanels : public ::testing::Test {
protected:
    void SetUp() override
    {
        using Engine::Testing::TempFolders;
        // The file has to be in the bundle before Scene::Load runs. If loading fails, the ASSERT
        // in SetUp keeps the test body from running on a null layout.
        TempFolders::Put(folders.Bundle() / kLayout, TempFolders::Get(std::string(KELVANE_ASSETS_DIR) + kLayout));
        layout = Scene::Load(kLayout);
        ASSERT_NE(layout.Get(), nullptr);
    }
    std::unique_ptr<ISummaryQuestPanel> Make(int32_t _current, int32_t _target, const char* _title = "",
                                             const char* _text = "")
    {
        QuestPanelData data;
        data.current = _current;
        data.target = _target;
        data.title = _title;
        data.text = _text;
        // Each call creates a fresh progress_comp dialog from the layout, so several panels can
        // exist side by side in one test.
        return SummaryWorld::GetInstance().MakeQuestPanel(layout->CreateDialog("progress_comp"), data);
    }

    static constexpr const char* kLayout = "screen_summary_win.json";
    Engine::Testing::TempFolders folders;
    Engine::SharedPtr<Scene> layout;
};

// Milliseconds of 16 ms frames until _panel reports the end of _state; -1 within 20 s never.
int32_t RunPanelUntil(ISummaryQuestPanel& _panel, int32_t _state)
{
    int32_t ended = -1;
    _panel.SetChangedCallback([&ended](ISummaryQuestPanel*, int32_t _code) { ended = _code; });
    // The returned time includes the frame in which the state ended, hence t + 16. A success is
    // therefore at least 16, and the callers can test for a value above 0.
    for (int32_t t = 0; t < 20000; t += 16) {
        _panel.Update(16.0f);
        if (ended == _state)
            return t + 16;
    }
    return -1;
}

// The fill is current divided by target, held between 0 and 1: 5 / 10 gives 0.5 and 15 / 10 gives
// 1. A target of 0 counts as met, and a negative count is shown as 0, but a count above the target
// keeps its real number.
TEST_F(ShippedQuestPanels, CountInGroupsOfThreeAndFillNoFurtherThanTheTarget)
{
    const struct {
        int32_t current, target;
        float fill;
        const char* count;
    } cases[] = {{1234567, 5000, 1.0f, "1,234,567 / 5,000"}, {0, 100, 0.0f, "0 / 100"}, {5, 10, 0.5f, "5 / 10"},
                 {15, 10, 1.0f, "15 / 10"},                  {3, 0, 1.0f, "3 / 0"},     {-4, 10, 0.0f, "0 / 10"}};
    for (const auto& c : cases) {
        std::unique_ptr<ISummaryQuestPanel> panel = Make(c.current, c.target);
        ASSERT_NE(panel, nullptr);
        Engine::Node* root = panel->GetRootNode();
        const auto* count = dynamic_cast<TextLabel*>(root->FindDescendant("text_progress"));
        ASSERT_NE(count, nullptr);
        // Before filling, the label starts from zero with the target already in place. The search
        // for the slash plus 2 skips "/ ", so "1,234,567 / 5,000" leads to an expected "0 /
        // 5,000".
        EXPECT_EQ(std::string(count->GetText().CStr()), "0 / " + std::string(strchr(c.count, '/') + 2));
        const ProgressBar* bar = nullptr;
        // The bar is found by its type among the direct children of the root, not by a name.
        for (Engine::Node* child = root->GetFirstChild(); child != nullptr && bar == nullptr; child = child->GetNextSibling())
            bar = dynamic_cast<const ProgressBar*>(child);
        ASSERT_NE(bar, nullptr) << "the layout's bars became the controller's";
        // SetState tells whether the state could begin, so its result is part of the check here
        // and again for the completion below.
        ASSERT_TRUE(panel->SetState(ISummaryQuestPanel::kFilling));
        ASSERT_GT(RunPanelUntil(*panel, ISummaryQuestPanel::kFilling), 0) << c.count;
        EXPECT_FLOAT_EQ(bar->GetCurrent(), c.fill) << c.count;
        EXPECT_EQ(std::string(count->GetText().CStr()), c.count);
        // Only a met target has the completion animation.
        EXPECT_EQ(panel->SetState(ISummaryQuestPanel::kCompleting), c.current >= c.target) << c.count;
    }
}

TEST_F(ShippedQuestPanels, TakeTheTitleAndTextAndNoTextHidesItsLabel)
{
    // The empty string is the case that hides the label; its text must be empty as well, not left
    // over from the layout.
    for (const char* text : {"Capture Bob", ""}) {
        std::unique_ptr<ISummaryQuestPanel> panel = Make(1, 1, "Wanted Pigs", text);
        ASSERT_NE(panel, nullptr);
        const auto* title = dynamic_cast<TextLabel*>(panel->GetRootNode()->FindDescendant("text_quest"));
        const auto* description = dynamic_cast<TextLabel*>(panel->GetRootNode()->FindDescendant("text_description"));
        ASSERT_NE(title, nullptr);
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(std::string(title->GetText().CStr()), "Wanted Pigs");
        EXPECT_EQ(std::string(description->GetText().CStr()), text);
        EXPECT_EQ(description->IsVisible(), *text != '\0');
    }
}

// With a quest set, the description comes from the Title read from its JSON and data.text is
// ignored, while the heading still comes from data.title.
TEST_F(ShippedQuestPanels, AQuestbookQuestsPanelTakesTheQuestsTitleAsItsText)
{
    Questbook::QuestbookObject quest;
    Json::Value json;
    json["Title"] = "Pop 5 pigs";
    quest.ReadJson(json);
    QuestPanelData data;
    data.quest = &quest;
    data.title = "Daily Quest";
    data.text = "not this";
    const std::unique_ptr<ISummaryQuestPanel> panel =
        SummaryWorld::GetInstance().MakeQuestPanel(layout->CreateDialog("progress_comp"), data);
    Engine::Node* root = panel->GetRootNode();
    EXPECT_EQ(std::string(static_cast<TextLabel*>(root->FindDescendant("text_quest"))->GetText().CStr()), "Daily Quest");
    EXPECT_EQ(std::string(static_cast<TextLabel*>(root->FindDescendant("text_description"))->GetText().CStr()),
              "Pop 5 pigs");
}

// Records the panels' state ends in the order they come, and runs them as the win summary does.
class PanelSequence : public QuestDisplayScreen {
public:
    // Nothing is placed in a layout here: without a parent dialog, only the order and the timing
    // of the states are followed.
    void SetUpQuestPositions(Dialog&) override {}
    Dialog* GetQuestParent() const override { return nullptr; }
    void Add(std::unique_ptr<ISummaryQuestPanel> _panel) { AddPanel(std::move(_panel)); }
    // Milliseconds until panel _index has reached _state, in 16 ms frames; -1 within 20 s never.
    int32_t RunUntil(size_t _index, int32_t _code)
    {
        for (int32_t t = 0; t < 20000; t += 16) {
            UpdateQuestPanels(16);
            // Looks at the last recorded end of the panel, even one recorded before this call. If
            // it already matches, the result is 16 after a single frame.
            if (m_ended.size() > _index && !m_ended[_index].empty() && m_ended[_index].back() == _code)
                return t + 16;
        }
        return -1;
    }
    // Only the first panel is started by hand; the others are moved on by OnQuestPanelChanged.
    void Start() { m_panels.front()->SetState(ISummaryQuestPanel::kFilling); }
    void Track()
    {
        // Sizes the log by the panels present now, so Track has to come after the last Add and
        // before Start. A panel added later would have neither a log entry nor this callback.
        m_ended.resize(m_panels.size());
        for (auto& panel : m_panels) {
            ISummaryQuestPanel* raw = panel.get();
            panel->SetChangedCallback([this, raw](ISummaryQuestPanel* _panel, int32_t _code) {
                if (_code == ISummaryQuestPanel::kMovingIn || _code == ISummaryQuestPanel::kMovingOut)
                    m_moves.push_back(_code);
                for (size_t i = 0; i < m_panels.size(); ++i)
                    if (m_panels[i].get() == raw)
                        m_ended[i].push_back(_code);
                // This callback must pass the code on itself, or the sequence would stop after the
                // first state. The code is recorded first, so the log keeps its order when the
                // handler starts another state.
                OnQuestPanelChanged(_panel, _code);
            });
        }
    }
    // One list for each panel, in the order of the panels, holding the codes of its ended states.
    std::vector<std::vector<int32_t>> m_ended;
    // The ended moves of all panels together, in or out, so their number shows how many moves a
    // hand-over took.
    std::vector<int32_t> m_moves;
};

// A single panel fills, waits and then stays idle in its place. With two, the end of the first
// one's wait starts the next one's move in and its own move out together.
TEST_F(ShippedQuestPanels, OneFillsWaitsASecondAndStaysWhileSeveralHandOverInOneSecondMoves)
{
    PanelSequence one;
    one.Add(Make(3, 5));
    one.Track();
    one.Start();
    const int32_t filled = one.RunUntil(0, ISummaryQuestPanel::kFilling);
    ASSERT_GT(filled, 0);
    // Not complete: no completion animation, the wait follows at once.
    const int32_t waited = one.RunUntil(0, ISummaryQuestPanel::kWaiting);
    // 1000 ms are 62.5 frames, so the end cannot fall exactly on a frame; one frame of 16 ms is
    // allowed either way.
    EXPECT_NEAR(waited, 1000, 16);
    EXPECT_EQ(one.GetQuestPanelList()[0]->GetState(), ISummaryQuestPanel::kIdle) << "the last one stays";
    // Runs the whole 20 s without seeing a move out, so the last panel does not leave later
    // either.
    EXPECT_EQ(one.RunUntil(0, ISummaryQuestPanel::kMovingOut), -1);
    EXPECT_EQ(one.m_ended[0], (std::vector<int32_t>{ISummaryQuestPanel::kFilling, ISummaryQuestPanel::kWaiting}));

    PanelSequence two;
    // The first panel's target is met, 1 of 1, and the second's is not, 2 of 4, so just the first
    // goes through kCompleting.
    two.Add(Make(1, 1));
    two.Add(Make(2, 4));
    two.Track();
    two.Start();
    ASSERT_GT(two.RunUntil(0, ISummaryQuestPanel::kWaiting), 0);
    EXPECT_EQ(two.GetQuestPanelList()[1]->GetState(), ISummaryQuestPanel::kMovingIn);
    const int32_t movedIn = two.RunUntil(1, ISummaryQuestPanel::kMovingIn);
    EXPECT_NEAR(movedIn, 1000, 16);
    // The move out ended during the previous run or ends in this frame, so RunUntil returns 16 at
    // most; a move starting only after the other would take about a second more.
    const int32_t movedOut = two.RunUntil(0, ISummaryQuestPanel::kMovingOut);
    EXPECT_LE(movedOut, 16) << "the first slides out as the next slides in, both in a second";
    EXPECT_EQ(two.m_moves.size(), 2u);
    EXPECT_EQ(two.GetQuestPanelList()[1]->GetState(), ISummaryQuestPanel::kFilling);
    // The met target played its completion between the fill and the wait; the move out ends it.
    EXPECT_EQ(two.m_ended[0], (std::vector<int32_t>{ISummaryQuestPanel::kFilling, ISummaryQuestPanel::kCompleting,
                                                    ISummaryQuestPanel::kWaiting, ISummaryQuestPanel::kMovingOut}));
    EXPECT_EQ(two.GetQuestPanelList()[0]->GetState(), ISummaryQuestPanel::kIdle);
}

TEST(QuestPanels, QuestbookPanelsStopAtThreeAndSkipFreeQuestsInAnyCase)
{
    // Reads the difficulty through ReadJson, as a plain member of the JSON object. The objects
    // stay alive to the end of the test because the panel data keeps bare pointers to them.
    const auto quest = [](const char* _difficulty) {
        auto object = std::make_unique<Questbook::QuestbookObject>();
        Json::Value json;
        json["Difficulty"] = _difficulty;
        object->ReadJson(json);
        return object;
    };
    const auto easy = quest("Easy");
    const auto free = quest("fREE");
    std::vector<QuestPanelData> panels(1); // an event's panel first
    // Written as fREE so that a comparison which minds upper and lower case would let the quest
    // through.
    SummaryWorld::AddQuestPanel(free.get(), "Daily Quest", panels);
    EXPECT_EQ(panels.size(), 1u);
    for (int i = 0; i < 4; ++i)
        SummaryWorld::AddQuestPanel(easy.get(), "Quest", panels);
    // One panel was there before, so the first two of the four calls add one each and bring the
    // list to 3; the last two change nothing.
    EXPECT_EQ(panels.size(), 3u) << "only two of four qualifying quests after the event's panel";
    EXPECT_EQ(panels.back().quest, easy.get());
    EXPECT_EQ(std::string(panels.back().title.CStr()), "Quest");
    SummaryWorld::AddQuestPanel(nullptr, "Quest", panels);
}

struct SummaryApplication : Engine::Application {
    SummaryApplication() : Application("summary test") {}
    // Creates no window of its own; the fixture has a window member that it steps by hand.
    Engine::Window* CreateWindow() override { return nullptr; }
};

// The shipped world (area 1: levels 1-4, area 2: 5-8 behind which area 3 waits at a gate), a
// profile over it, the router over a real window and the summaries' world installed.
class SummaryWorldTest : public ::testing::Test, public Crosslane_Legacy::SignalListener {
protected:
    void SetUp() override
    {
        using Engine::Testing::TempFolders;
        TempFolders::Put(folders.Bundle() / "mapStreaming.json", TempFolders::Get(KELVANE_ASSETS_DIR "mapStreaming.json"));
        TempFolders::Put(folders.Bundle() / WorldDataModel::GetLevelsFolder(1) / "levelInfo.dat",
                         TempFolders::Get(KELVANE_ASSETS_DIR "levels/map_base/levelInfo.dat"));
        TempFolders::Put(folders.Bundle() / "remoteSettings.default",
                         TempFolders::Get(KELVANE_ASSETS_DIR "remoteSettings.default"));
        // The settings file must already be in the bundle, and the service must be registered
        // before ApplyRemoteMapSettingsAtStart below.
        Crosslane_Legacy::ServiceManager::GetInstance()->AddService(
            new Crosslane_Legacy::RemoteSettingsService("remoteSettings.default", "remotesettings.dat"));
        // The order matters: the stream data is loaded first, then the world model is reset, and
        // only then are the remote map settings applied to it.
        logic.GetStreamModel().Load("mapStreaming.json");
        logic.ResetWorldModel();
        logic.ApplyRemoteMapSettingsAtStart();
        // The fixture is a SignalListener so that it can connect its own OnStat and collect the
        // ids of changed stats.
        logic.GetPlayer()->statChanged.Connect({this, &SummaryWorldTest::OnStat});
        ISummaryWorld::Install(&world);
        Hud::GetInstance().Reset();
    }
    void TearDown() override
    {
        // The world is taken out first. Settle then lets a running transition finish before the
        // router is reset and the player and the services go.
        ISummaryWorld::Install(nullptr);
        Settle();
        Hud::GetInstance().Reset();
        logic.ResetPlayer();
        Crosslane_Legacy::ServiceManager::DestroyInstance();
        logic.GetStreamModel().Reset();
        logic.ResetWorldModel();
        // The boost queue belongs to Game and not to the fixture, so leftovers are removed here or
        // they would be counted by a later test.
        while (Game::PopPendingBoost() != 0) {
        }
    }
    void OnStat(int32_t _id) { stats.push_back(_id); }
    void Settle()
    {
        // Does nothing when no transition runs. The limit of 200 frames, 3200 ms, lets a
        // transition that never ends show up as a failed check instead of a hanging test.
        for (int frame = 0; frame < 200 && window.IsTransitioning(); ++frame) {
            clock.Step(16);
            window.Update();
        }
    }

    MapDescriptionLevel* Level(uint32_t _number) { return logic.GetWorldDataModel().GetLevel(1, _number); }
    TQNPlayer& Player() { return *logic.GetPlayer(); }
    // A won level as the level end hands it over: the progress stored, the level current.
    LevelSummaryResult Won(uint32_t _number)
    {
        // The win is stored before the result is built, so UpdateLevelRecord and ContinueAfterWin
        // find the progress in the state a real level end leaves. The lose tests use it too, as
        // they just need a filled result.
        logic.LevelWon(*Level(_number), 1000, 3, false, 0, false);
        LevelSummaryResult result;
        result.level = Level(_number);
        result.levelNumber = _number;
        result.mapId = 1;
        return result;
    }
    // The lose summary of level 2 asked for, with its layout and the level information's in the
    // bundle; its opening has not run yet.
    GeneralLoseScreen* ShowLoseOfLevelTwo()
    {
        using Engine::Testing::TempFolders;
        // The level information's layout is needed as well, because try again opens that screen
        // from here.
        for (const char* layout : {BaseSummaryScreenLose::kLayoutName, LevelInfoScreen::kLayoutName})
            TempFolders::Put(folders.Bundle() / layout, TempFolders::Get(std::string(KELVANE_ASSETS_DIR) + layout));
        Settle();
        auto* lose = Hud::GetInstance().ShowScreenByName<GeneralLoseScreen>(0);
        // The result is set right after the showing, before a frame has run, so the layout is
        // bound with the level already known.
        if (lose != nullptr)
            lose->SetResult(Won(2));
        return lose;
    }
    // The map's follow-up once the summary's continue has shown it.
    int32_t ContinueAfter(const LevelSummaryResult& _result, int32_t _record)
    {
        Settle();
        auto* map = dynamic_cast<MapScreen*>(Hud::GetInstance().FindCachedScreen("MapScreen"));
        // The map screen is cached between calls, so an action left from an earlier one is
        // cleared; what is returned can then only come from this continue.
        if (map != nullptr)
            map->SetMap(MapScreen::eAction_None);
        world.ContinueAfterWin(_result, _record);
        // Looked up again because the continue may have created the map just now. -1 means that
        // there is still none.
        map = dynamic_cast<MapScreen*>(Hud::GetInstance().FindCachedScreen("MapScreen"));
        return map != nullptr ? map->GetPendingAction() : -1;
    }
    // Adds the pending mark to the number of requests, so a save counts as one whether it still
    // waits or has been asked for. Callers compare the value before and after a step.
    uint32_t CloudSaves() { return (Player().IsCloudSyncPending() ? 1u : 0u) + Player().GetCloudSyncRequestCount(); }

    // Members are destroyed in reverse order, so the window goes before the clock, the application
    // and the temporary folders it was used with.
    Engine::Testing::TempFolders folders;
    SummaryApplication application;
    Engine::Testing::FakeClock clock;
    Engine::Window window;
    ProgressLogic& logic = ProgressLogic::GetInstance();
    SummaryWorld& world = SummaryWorld::GetInstance();
    std::vector<int32_t> stats;
};

// UpdateLevelRecord returns the number that ContinueAfterWin later takes to choose the map's
// action: 1 for a new win with a next level, 0 for a replay. The tests pass it on by hand, so both
// halves are checked separately.
TEST_F(SummaryWorldTest, TheLevelRecordGivesTheMapModeAndTheStatNotificationsOfEachCase)
{
    // A first win of a level inside an area: the next unlocks, the marker walks on.
    LevelSummaryResult first = Won(1);
    // Storing the win may notify too, so the list is emptied to leave only what UpdateLevelRecord
    // sends.
    stats.clear();
    EXPECT_EQ(world.UpdateLevelRecord(first), 1);
    EXPECT_EQ(stats, (std::vector<int32_t>{2, 3}));
    EXPECT_TRUE(logic.IsLevelUnlocked(1, 2));
    EXPECT_EQ(ContinueAfter(first, 1), MapScreen::eAction_MoveToNextLevel);

    // The same level replayed: nothing new, no notification, the map opens plainly.
    LevelSummaryResult again = Won(1);
    stats.clear();
    EXPECT_EQ(world.UpdateLevelRecord(again), 0);
    EXPECT_TRUE(stats.empty());
    EXPECT_EQ(ContinueAfter(again, 0), MapScreen::eAction_None);

    // A level-blast level keeps no record and returns to the map in its neutral mode.
    LevelSummaryResult blast = again;
    // Only the map id differs from the replay before it, so the other action, eAction_Initial
    // instead of eAction_None, comes from that id alone.
    blast.mapId = LevelSummaryResult::kLevelBlastMapId;
    EXPECT_EQ(ContinueAfter(blast, 0), MapScreen::eAction_Initial);
}

TEST_F(SummaryWorldTest, TheLastLevelBeforeAClosedGateShowsTheGateStartsItsWaitOnceAndSavesOnce)
{
    // Levels 1 to 7 are won one after another so that level 8, the last before the gate, is
    // reached in the regular way.
    for (uint32_t number = 1; number < 8; ++number)
        world.UpdateLevelRecord(Won(number));
    LevelSummaryResult last = Won(8);
    last.hardLevel = true;
    stats.clear();
    // Taken before the record is updated, so the later check of one more save covers the update
    // and the continue together.
    const uint32_t savesBefore = CloudSaves();
    EXPECT_EQ(world.UpdateLevelRecord(last), 3);
    EXPECT_TRUE(stats.empty()) << "a closed gate unlocks nothing";
    EXPECT_EQ(ContinueAfter(last, 3), MapScreen::eAction_GatePopup);
    const auto celebrated = [] {
        auto* map = dynamic_cast<MapScreen*>(Hud::GetInstance().FindCachedScreen("MapScreen"));
        return map != nullptr && map->IsHardLevelCelebrationQueued();
    };
    EXPECT_TRUE(celebrated()) << "the hard level's first win";
    // A reference, so the later checks see the live gate. The opening time is copied into opensAt
    // instead, to be compared after the second continue.
    const GateProgress& gate = Player().GetWorldProgress().GetMapProgress(1)->GetAreaProgress(2)->gate;
    const uint32_t opensAt = gate.unlockTimestamp;
    EXPECT_NE(opensAt, 0u);
    EXPECT_EQ(gate.state, 1);
    EXPECT_EQ(CloudSaves(), savesBefore + 1);

    // A record of 0 stands for a replay. The closed gate still decides the action, but neither its
    // wait nor the celebration starts again.
    EXPECT_EQ(ContinueAfter(last, 0), MapScreen::eAction_GatePopup) << "the gate shows again";
    EXPECT_FALSE(celebrated()) << "a replay is not celebrated";
    EXPECT_EQ(gate.unlockTimestamp, opensAt) << "its wait starts once";
}

TEST_F(SummaryWorldTest, TryAgainWithoutLivesOpensNoLevelInfoWithLivesOpensItAndBackSavesOnceForTheMap)
{
    GeneralLoseScreen lose;
    LevelSummaryResult result = Won(3);
    Settle();
    lose.SetResult(result);
    // Uses up exactly the lives there are; the ASSERT after it makes sure the case really begins
    // without one.
    Player().GetLivesInventory().UseLives(Player().GetLivesInventory().GetLives());
    ASSERT_FALSE(Player().HasLivesToPlay());
    lose.OnTryAgainPressed();
    Settle();
    // No such screen is cached at all, which proves it was never opened in this test. The check
    // works only because it comes before the successful try.
    EXPECT_EQ(Hud::GetInstance().FindCachedScreen("LevelInfoScreen"), nullptr);

    Player().GetLivesInventory().RefillLives();
    lose.OnTryAgainPressed();
    Settle();
    EXPECT_NE(Hud::GetInstance().FindCachedScreen("LevelInfoScreen"), nullptr);

    // Back asks for one cloud save and returns to the map.
    const uint32_t saves = CloudSaves();
    lose.HandleBack();
    EXPECT_EQ(CloudSaves(), saves + 1);
    Settle();
    EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId(), ScreenId::kMap);
}

TEST_F(SummaryWorldTest, CloseOnTheLevelInformationOfALostLevelsTryAgainLeadsToTheMap)
{
    GeneralLoseScreen* lose = ShowLoseOfLevelTwo();
    ASSERT_NE(lose, nullptr);
    Settle();
    lose->OnTryAgainPressed();
    Settle();
    auto* info = dynamic_cast<LevelInfoScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->IsLayoutBound());
    // The button is inside the content dialog, so it takes two lookups. The conditional keeps a
    // missing dialog from being used and leaves the failure to the ASSERT.
    auto* content = dynamic_cast<Dialog*>(info->GetLayout()->FindWidget("content"));
    auto* close = content != nullptr ? dynamic_cast<Button*>(content->FindWidget("button_back")) : nullptr;
    ASSERT_NE(close, nullptr);
    close->m_clickSignal.Emit(close->GetName());
    Settle();
    EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId(), ScreenId::kMap) << "the finished level is left for the map";
    // The lose popup beneath the level information has to go too, not just the screen that was
    // closed.
    EXPECT_FALSE(Hud::GetInstance().IsPopupOpen());
}

// The router opens nothing while a transition runs: try again must stay pressable, or the
// player could only leave for the map.
TEST_F(SummaryWorldTest, TryAgainRefusedByABusyRouterLeavesTheButtonUsable)
{
    GeneralLoseScreen* lose = ShowLoseOfLevelTwo();
    ASSERT_NE(lose, nullptr);
    // Steps of 1 ms stop right after the layout is bound. Larger steps could run past the end of
    // the opening, and the press would no longer meet a busy router.
    for (int frame = 0; frame < 200 && !lose->IsLayoutBound(); ++frame) {
        clock.Step(1);
        window.Update();
    }
    ASSERT_TRUE(window.IsTransitioning()) << "the popup's own opening is still running";
    ASSERT_NE(lose->GetTryAgainButton(), nullptr);
    lose->OnTryAgainPressed();
    EXPECT_TRUE(lose->GetTryAgainButton()->IsActive());

    Settle();
    // The same button is pressed again once the router is free, and now the level information
    // opens.
    lose->OnTryAgainPressed();
    Settle();
    EXPECT_NE(dynamic_cast<LevelInfoScreen*>(Hud::GetInstance().GetTopScreen()), nullptr);
}

// The boost offer needs an advert at hand, the setting switched on and the level reached. The
// first row has all three; each other row lacks one, such as level 40 being required when the
// player has won level 3.
TEST_F(SummaryWorldTest, TryAgainOffersTheFreeBoostOnlyWithAnAdvertAndIncentivisedAdvertsAllowedAtTheLevelReached)
{
    const struct {
        const char* settings;
        bool advert;
        int32_t playMode;
    } cases[] = {
        {R"({"adSettings": {"incentivisedAdsOn": true, "incentivisedAdLevel": 0}})", true,
         LevelInfoScreen::kPlayWithBoostOffer},
        {R"({"adSettings": {"incentivisedAdsOn": true, "incentivisedAdLevel": 0}})", false, LevelInfoScreen::kPlainPlay},
        {R"({"adSettings": {"incentivisedAdsOn": true, "incentivisedAdLevel": 40}})", true, LevelInfoScreen::kPlainPlay},
        {R"({"adSettings": {"incentivisedAdsOn": false, "incentivisedAdLevel": 0}})", true, LevelInfoScreen::kPlainPlay},
    };
    const LevelSummaryResult result = Won(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        Json::Value block;
        Json::Value settings;
        ASSERT_TRUE(Json::Reader().parse(c.settings, settings));
        // The service expects the settings inside a settingsList array, so the parsed row is
        // wrapped before it is applied.
        block["settingsList"].append(settings);
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::RemoteSettingsService>()
            ->ApplyABSettings(block);
        Settle();
        ASSERT_TRUE(world.ShowLevelInfo(result, true, c.advert));
        auto* info = dynamic_cast<LevelInfoScreen*>(Hud::GetInstance().FindCachedScreen("LevelInfoScreen"));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->GetPlayMode(), c.playMode) << c.advert;
        Settle();
        // Removes the level information so that the next row opens it anew and chooses its play
        // mode again.
        Hud::GetInstance().PopScreen(true);
    }
}

TEST_F(SummaryWorldTest, EachOfferModeShowsItsRetryPanelWithTheSpinnerStoppedInIt)
{
    using Engine::Testing::TempFolders;
    TempFolders::Put(folders.Bundle() / BaseSummaryScreenLose::kLayoutName,
                     TempFolders::Get(std::string(KELVANE_ASSETS_DIR) + BaseSummaryScreenLose::kLayoutName));
    const struct {
        int32_t mode;
        const char* shown;
        bool booster;
    } cases[] = {{BaseSummaryScreenLose::eOffer_None, "retry_dialog", false},
                 {BaseSummaryScreenLose::eOffer_Advert, "retry_with_ad", true},
                 {BaseSummaryScreenLose::eOffer_EventAdvert, "retry_with_event_ad", true}};
    for (const auto& c : cases) {
        Settle();
        auto* lose = Hud::GetInstance().ShowScreenByName<GeneralLoseScreen>(0);
        ASSERT_NE(lose, nullptr);
        // The mode is set before Settle runs the opening, since the panel and its buttons are
        // picked while the layout is bound.
        lose->SetOfferMode(c.mode);
        lose->SetResult(Won(2));
        Settle();
        ASSERT_TRUE(lose->IsLayoutBound()) << c.shown;
        // Only eOffer_Advert marks the boost offer in Game as shown; the event advert has a
        // booster button as well but leaves the mark off.
        EXPECT_EQ(Game::IsBoostOfferShown(), c.mode == BaseSummaryScreenLose::eOffer_Advert) << c.shown;
        for (const char* panel : {"retry_dialog", "retry_with_ad", "retry_with_event_ad"})
            EXPECT_EQ(lose->GetLayout()->FindWidget(panel)->IsVisible(), std::string(panel) == c.shown) << panel;
        ASSERT_NE(lose->GetTryAgainButton(), nullptr);
        // The panels have buttons of their own, so the parent is checked to make sure the screen
        // holds the one from the visible panel and not from a hidden one.
        EXPECT_EQ(lose->GetTryAgainButton()->GetParent(), lose->GetLayout()->FindWidget(c.shown));
        EXPECT_EQ(lose->GetBoosterButton() != nullptr, c.booster);
        if (c.booster) {
            ASSERT_NE(lose->GetSpinner(), nullptr);
            EXPECT_EQ(lose->GetSpinner()->GetParent(), lose->GetLayout()->FindWidget(c.shown));
            EXPECT_FALSE(lose->GetSpinner()->IsRunning());
        }
        Hud::GetInstance().PopScreen(true);
    }
}

// The shipped world but for the panels it lists.
struct PanelWorld : SummaryWorld {
    // Ignores the result and returns the test's list, so the panels do not depend on quests or
    // events of the player.
    std::vector<QuestPanelData> GetQuestPanels(const LevelSummaryResult&) override { return panels; }
    std::vector<QuestPanelData> panels;
};

TEST_F(SummaryWorldTest, TheWinSummaryHangsItsFirstPanelAtOnceAndTheNextOnceTheFirstHasWaited)
{
    using Engine::Testing::TempFolders;
    TempFolders::Put(folders.Bundle() / SummaryScreenWin::kLayoutName,
                     TempFolders::Get(std::string(KELVANE_ASSETS_DIR) + SummaryScreenWin::kLayoutName));
    PanelWorld panels;
    // The first panel is met, 1234 of 1234, and goes through its completion; the second, 1 of 2,
    // does not.
    panels.panels.resize(2);
    panels.panels[0].current = 1234;
    panels.panels[0].target = 1234;
    panels.panels[0].title = "Daily Quest";
    panels.panels[1].current = 1;
    panels.panels[1].target = 2;
    ISummaryWorld::Install(&panels);
    auto* win = Hud::GetInstance().ShowScreenByName<SummaryScreenWin>(0);
    ASSERT_NE(win, nullptr);
    win->SetResult(Won(1));
    Settle();
    ASSERT_TRUE(win->IsLayoutBound());
    // A reference to the screen's own list, so the states read below are the current ones after
    // each frame.
    const auto& list = win->GetQuestPanelList();
    ASSERT_EQ(list.size(), 2u);
    Engine::Node* first = list[0]->GetRootNode();
    EXPECT_EQ(first->GetParent(), win->GetLayout());
    // The second panel is built already but hangs on no parent, so it cannot be seen while the
    // first is up.
    EXPECT_EQ(list[1]->GetRootNode()->GetParent(), nullptr);
    EXPECT_EQ(list[0]->GetState(), ISummaryQuestPanel::kFilling);
    EXPECT_EQ(std::string(static_cast<TextLabel*>(first->FindDescendant("text_quest"))->GetText().CStr()), "Daily Quest");
    // Waits for the first panel to fill, complete, wait and move out. 600 frames of 16 ms give it
    // 9.6 s, and a panel that gets stuck fails the next check.
    for (int frame = 0; frame < 600 && list[0]->GetState() != ISummaryQuestPanel::kIdle; ++frame) {
        clock.Step(16);
        window.Update();
    }
    EXPECT_EQ(list[0]->GetState(), ISummaryQuestPanel::kIdle) << "the first slid out";
    EXPECT_EQ(list[1]->GetState(), ISummaryQuestPanel::kFilling) << "the next slid in";
    EXPECT_EQ(list[1]->GetRootNode()->GetParent(), win->GetLayout());
    // The first panel has left the screen, but the list still owns it, so its label can be read.
    EXPECT_EQ(std::string(static_cast<TextLabel*>(first->FindDescendant("text_progress"))->GetText().CStr()),
              "1,234 / 1,234");
    Hud::GetInstance().PopScreen(true);
    // The installed world is a local of this test, so the fixture's world is put back before it is
    // destroyed.
    ISummaryWorld::Install(&world);
}

// Allowed by the remote settings, the level-start interstitial shows over the summary at the
// first continue; an advert closing that was not this one leads nowhere, its own close leads
// to the map.
TEST_F(SummaryWorldTest, TheFirstContinueShowsTheInterstitialAndOnlyItsCloseLeadsOn)
{
    using Crosslane_Legacy::Hivelet::Testing::ShowingAdsService;
    using Engine::Testing::TempFolders;
    TempFolders::Put(folders.Bundle() / SummaryScreenWin::kLayoutName,
                     TempFolders::Get(std::string(KELVANE_ASSETS_DIR) + SummaryScreenWin::kLayoutName));
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    registry->AddService(new Crosslane_Legacy::ConnectivityServiceIOS());
    auto* ads = new ShowingAdsService();
    registry->AddService(ads);
    Json::Value block;
    // Indexing a null Json::Value creates the array entry and the objects on the way, so the block
    // has the same shape as one parsed from text.
    block["settingsList"][0]["adSettings"]["interstitialAdEnabled"] = true;
    block["settingsList"][0]["adSettings"]["interstitialAdLevel"] = 0;
    registry->GetService<Crosslane_Legacy::RemoteSettingsService>()->ApplyABSettings(block);
    Engine::Adverts::ProviderHivelet provider;
    Engine::Adverts::AdManager adverts;
    adverts.AddProvider(&provider);
    const std::string placement = AdHelper::GetPlacementName(AdHelper::eLevelStartInterstitial).CStr();
    Crosslane_Legacy::Hivelet::AdStateEvent ready{3, placement};
    // Sent only after the provider is added to the manager, because the event makes the placement
    // ready and an earlier one would have had no provider to receive it.
    ads->m_AdStateChanged.Emit(ready);
    auto* win = Hud::GetInstance().ShowScreenByName<SummaryScreenWin>(0);
    ASSERT_NE(win, nullptr);
    win->SetResult(Won(1));
    Settle();
    ASSERT_TRUE(win->IsLayoutBound());

    win->HandleBack();
    Settle();
    // The press showed the advert instead of leaving, so nothing is counted yet and the summary
    // stays on top.
    EXPECT_EQ(win->GetContinueCount(), 0u);
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), win);
    EXPECT_FALSE(provider.IsPlacementReady(AdHelper::eLevelStartInterstitial)) << "showing used the placement up";
    // Ends as soon as the map is reached. Otherwise it runs 200 frames, long enough to show that a
    // wrong close leads nowhere.
    const auto frames = [&] {
        for (int frame = 0; frame < 200 && Hud::GetInstance().GetCurrentScreenId() != ScreenId::kMap; ++frame) {
            clock.Step(16);
            window.Update();
        }
    };
    // The shared channel reports that some advert finished, without naming the one this summary
    // showed, so the summary must stay.
    Engine::Adverts::AdManager::GetAdFinishedChannel()->Fire(nullptr);
    frames();
    EXPECT_EQ(win->GetContinueCount(), 0u) << "another advert's close";
    // This signal carries the placement's own name, which is the close the summary waits for.
    ads->m_AdHidden.Emit(true, placement);
    frames();
    EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId(), ScreenId::kMap);
}

// The heart's placeholder shows the unlimited-lives picture while they run; otherwise it goes,
// for the breaking heart when its timeline is loaded.
TEST_F(SummaryWorldTest, TheLoseSummarysHeartPlaceShowsUnlimitedLivesOrIsGivenUp)
{
    using Engine::Testing::TempFolders;
    TempFolders::Put(folders.Bundle() / BaseSummaryScreenLose::kLayoutName,
                     TempFolders::Get(std::string(KELVANE_ASSETS_DIR) + BaseSummaryScreenLose::kLayoutName));
    // The plain case comes first: the time added in the second round stays in the player's
    // inventory, so the reverse order would spoil the other case.
    for (const bool unlimited : {false, true}) {
        SCOPED_TRACE(unlimited);
        if (unlimited)
            Player().GetLivesInventory().AddUnlimitedLivesTime("test", 3600);
        Settle();
        auto* lose = Hud::GetInstance().ShowScreenByName<GeneralLoseScreen>(0);
        ASSERT_NE(lose, nullptr);
        lose->SetResult(Won(2));
        Settle();
        ASSERT_TRUE(lose->IsLayoutBound());
        auto* placeholder = dynamic_cast<Image*>(lose->GetLayout()->FindDescendant("placeholder"));
        // Without unlimited lives the placeholder is removed from the layout, not merely hidden,
        // so the lookup gives null.
        EXPECT_EQ(placeholder != nullptr, unlimited);
        if (placeholder != nullptr)
            EXPECT_TRUE(placeholder->IsVisible());
        EXPECT_EQ(lose->GetHeart(), nullptr) << "its timeline is not in this bundle";
        Hud::GetInstance().PopScreen(true);
    }
}

// A lost level whose score passed the gold mark still shows its star slots empty.
TEST_F(SummaryWorldTest, TheLoseSummaryShowsNoStarWhateverTheScore)
{
    using Engine::Testing::TempFolders;
    TempFolders::Put(folders.Bundle() / BaseSummaryScreenLose::kLayoutName,
                     TempFolders::Get(std::string(KELVANE_ASSETS_DIR) + BaseSummaryScreenLose::kLayoutName));
    Settle();
    auto* lose = Hud::GetInstance().ShowScreenByName<GeneralLoseScreen>(0);
    ASSERT_NE(lose, nullptr);
    LevelSummaryResult result = Won(2);
    // Score and stars are set as for a full success, so a screen that derived the stars from
    // either would show them.
    result.score = 6375;
    result.stars = 3;
    lose->SetResult(result);
    Settle();
    ASSERT_TRUE(lose->IsLayoutBound());
    for (int32_t i = 0; i < SummaryScreen::kMaxStars; ++i) {
        ASSERT_NE(lose->GetStar(i), nullptr);
        EXPECT_FALSE(lose->GetStar(i)->IsVisible()) << "star " << i + 1;
        // Stars are counted from 0 and the slots are named from 1, so star 0 belongs to
        // star_slot1. The slot stays visible while the star in it is hidden.
        Engine::Node* slot = lose->GetLayout()->FindDescendant(("star_slot" + std::to_string(i + 1)).c_str());
        ASSERT_NE(slot, nullptr);
        EXPECT_TRUE(slot->IsVisible());
    }
    Hud::GetInstance().PopScreen(true);
}

// The tower mark outweighs the hard one: a level with both gets the normal header. The header not
// chosen is missing from the layout, so its lookup gives null.
TEST_F(SummaryWorldTest, AHardLevelGetsTheHardHeaderUnlessItIsATowerLevel)
{
    using Engine::Testing::TempFolders;
    TempFolders::Put(folders.Bundle() / BaseSummaryScreenLose::kLayoutName,
                     TempFolders::Get(std::string(KELVANE_ASSETS_DIR) + BaseSummaryScreenLose::kLayoutName));
    const struct {
        bool hard, tower, hardShown, normalShown;
    } cases[] = {{false, false, false, true}, {true, false, true, false}, {true, true, false, true}};
    for (const auto& c : cases) {
        Settle();
        auto* lose = Hud::GetInstance().ShowScreenByName<GeneralLoseScreen>(0);
        ASSERT_NE(lose, nullptr);
        LevelSummaryResult result = Won(2);
        result.hardLevel = c.hard;
        result.challengeTower = c.tower;
        lose->SetResult(result);
        Settle();
        ASSERT_TRUE(lose->IsLayoutBound());
        EXPECT_EQ(lose->GetLayout()->FindWidget("hard_level") != nullptr, c.hardShown) << c.hard << c.tower;
        EXPECT_EQ(lose->GetLayout()->FindWidget("normal_level") != nullptr, c.normalShown) << c.hard << c.tower;
        Hud::GetInstance().PopScreen(true);
    }
}

// Code 2 grants at once, and code 3 grants only if nothing was granted before. For 2 then 3 one
// boost is queued by the first code and none by the second; 0 alone queues nothing.
TEST_F(SummaryWorldTest, AnAdvertRewardIsGrantedOnCodeTwoOrCodeThreeOnce)
{
    struct Case {
        std::vector<int32_t> codes;
        uint32_t boostsQueued;
    } cases[] = {
        {{3}, 1},          // a provider that reports only the end still grants
        {{2}, 1},
        {{2, 3}, 1},       // the end after a grant retries without a second boost
        {{1, 3}, 1},
        {{1, 2}, 1},
        {{1, 2, 3}, 1},    // granted once
        {{0}, 0},
    };
    for (const Case& c : cases) {
        // Each row gets a new screen, since the screen remembers that it has granted and would
        // refuse the next row.
        GeneralLoseScreen lose;
        lose.SetOfferMode(BaseSummaryScreenLose::eOffer_Advert);
        // The player lives on through all rows, so only the difference from this value is
        // compared.
        const int32_t watched = Player().GetNumAdsWatched();
        for (const int32_t code : c.codes)
            lose.OnAdvertReward(code);
        uint32_t queued = 0;
        // Popping counts the boosts and empties the queue at the same time, so each row starts
        // from zero.
        while (Game::PopPendingBoost() != 0)
            ++queued;
        EXPECT_EQ(queued, c.boostsQueued) << c.codes.size() << " codes from " << c.codes.front();
        EXPECT_EQ(uint32_t(Player().GetNumAdsWatched() - watched), c.boostsQueued);
    }
}

} // namespace
} // namespace Kelvane::Fizzgrove
