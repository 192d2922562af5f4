// Loading the quest books at start-up against the load budget: the main, daily and
// daily-rewards books (600, 200 and 50 quests) read through the file layer, decoded
// from the number-and-check form and read into quests, then every quest of the main
// book tested against a full profile (600 levels won with three stars) through the
// game's statistics. The reference is parsing the same three JSON texts alone;
// budget_share = load and test / 50 ms, the load budget.
#include "crosslane/Util/StringProtection.h"
#include "engine/Application/Application.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/Questbook/Evaluator.h"
#include "source/Questbook/IQuestGameState.h"
#include "source/Questbook/PropertyFactory.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::Testing::TempFolders;
using Clock = std::chrono::steady_clock;

// Main quest i tests level i, and the star quests need up to 1797 stars, so with fewer levels of
// three stars each the count of 600 complete quests would no longer hold.
constexpr int kLevels = 600;
constexpr double kBudgetMs = 50.0;

// The evaluator and property factory are added to an application as components, so the benchmark
// makes this bare one, which creates no window.
struct BenchApplication : Kelvane::Engine::Application {
    BenchApplication() : Application("quest book benchmark") {}
    Kelvane::Engine::Window* CreateWindow() override { return nullptr; }
};

// Answers the quests' questions from the live player and world in ProgressLogic, looked up afresh
// at each call. GetPlayer() is dereferenced unchecked, so a player must exist before a quest is
// tested. The event answers are fixed to nothing running.
struct ProfileState : Questbook::IQuestGameState {
    const WorldDataModel* GetWorld() const override { return &ProgressLogic::GetInstance().GetWorldDataModel(); }
    WorldProgress* GetWorldProgress() const override
    {
        return &ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress();
    }
    bool HasCompletedQuest(uint32_t _hash) const override
    {
        return ProgressLogic::GetInstance().GetPlayer()->HasCompletedQuest(_hash);
    }
    bool IsCandyActive() const override { return false; }
    bool IsGuestBirdEventRunning() const override { return false; }
    int32_t GetActiveGuestBird() const override { return 0; }
};

// Joins the text without escaping: _name must need none, and _params must already be JSON objects.
// With _params empty the "Params" key is left out, so Condition("NumStars", 6) holds just a name,
// type, operator and a required value of 6.
std::string Condition(const std::string& _name, int _required, const std::string& _params = "")
{
    return "{\"Name\": \"" + _name + "\", \"Type\": \"number\", \"FunctionOperator\": 3, \"Requirement\": {\"Value\": "
           + std::to_string(_required) + "}" + (_params.empty() ? "" : ", \"Params\": [" + _params + "]") + "}";
}

// An empty _condition gives an empty "Functions" array, while an empty _requirement leaves
// "QuestRequirements" out altogether.
std::string Quest(const std::string& _name, int _hash, const std::string& _difficulty, const std::string& _condition,
                  const std::string& _requirement = "")
{
    return "{\"Name\": \"" + _name + "\", \"Hash\": " + std::to_string(_hash) + ", \"Title\": \"" + _name
           + "\", \"SuperTitle\": \"Chapter\", \"Difficulty\": \"" + _difficulty + "\", \"Functions\": [" + _condition
           + "], \"AvailableReward\": {\"Type\": \"gold\", \"Value\": 25}"
           + (_requirement.empty() ? "" : ", \"QuestRequirements\": [" + _requirement + "]") + "}";
}

// The three books, written once into a bundle folder, and the world and profile.
class QuestFolder {
public:
    QuestFolder()
    {
        std::string main;
        for (int i = 1; i <= 600; ++i) {
            // Levels run from 1 and wrap after kLevels: quest 1 gets level 1 and quest 600 gets
            // 599 % 600 + 1 = 600.
            const int level = (i - 1) % kLevels + 1;
            const std::string param = "{\"Name\": \"LevelNumber\", \"Type\": \"number\", \"ParamValue\": {\"Value\": "
                                      + std::to_string(level) + "}}";
            // The three kinds of condition take turns: quest 3 asks for three stars on level 3,
            // quest 4 for level 4 completed, quest 5 for 15 stars in all. The highest star quest
            // is 599, asking for 1797 of the profile's 1800.
            const std::string condition = i % 3 == 0 ? Condition("ThreeStarLevel", 3, param)
                                          : i % 3 == 1 ? Condition("LevelCompleted", level)
                                                       : Condition("NumStars", i * 3);
            const std::string requirement = "{\"Type\": 2, \"GameEvent\": {\"Type\": \"LevelCompleted\", \"Value\": "
                                            + std::to_string(level) + "}}";
            main += (i > 1 ? "," : "") + Quest("Main" + std::to_string(i), i, "None", condition, requirement);
        }
        std::string daily;
        // Hashes start at 10001 here and at 20001 for the rewards, clear of the main book's 1 to
        // 600, because completed quests are looked up by hash alone.
        for (int i = 1; i <= 200; ++i)
            daily += (i > 1 ? "," : "") + Quest("Daily" + std::to_string(i), 10000 + i, i % 2 ? "Easy" : "Hard",
                                                Condition("Daily_BubblesPopped", i));
        std::string rewards;
        for (int i = 1; i <= 50; ++i)
            rewards += (i > 1 ? "," : "") + Quest("Reward" + std::to_string(i), 20000 + i, "Free", "");
        // The plain texts stay in memory for the parse-only reference. Their order must match the
        // file names below, which in turn must match the names the timed books are constructed
        // with.
        texts = {"[" + main + "]", "[" + daily + "]", "[" + rewards + "]"};
        const char* files[] = {"questbook.enc", "questbook_daily.enc", "questbook_daily_rewards.enc"};
        for (int i = 0; i < 3; ++i)
            TempFolders::Put(m_folders.Bundle() / files[i],
                             Kelvane::Crosslane_Legacy::EncryptStringToU32NumbersAndCRCText(texts[i]));

        MapDescription* map = ProgressLogic::GetInstance().GetWorldDataModel().GetMap(1);
        // Levels 1 to 30 go in area 1, then every eight levels start another: 31 to 38 are area 2,
        // 39 begins area 3 and level 600 falls in area 73.
        for (uint32_t level = 1; level <= uint32_t(kLevels); ++level)
            map->AddLevel(level, level <= 30 ? 1 : 2 + (level - 31) / 8);
        map->LinkLevels();
        WorldProgress& progress = ProgressLogic::GetInstance().GetPlayer()->GetWorldProgress();
        for (uint32_t level = 1; level <= uint32_t(kLevels); ++level) {
            progress.SetLevelLocked(1, level, false);
            progress.SetStars(1, level, 3);
        }
        // Only a pointer to the member is handed over, so this object has to outlive every quest
        // test; the static in Folder() sees to that.
        Questbook::IQuestGameState::Set(&m_state);
        auto* factory = new Questbook::PropertyFactory();
        m_application.AddComponent(factory);
        factory->Register(Questbook::kNumberType, &Questbook::PropertyFactory::CreateNumber);
        factory->Register(Questbook::kBooleanType, &Questbook::PropertyFactory::CreateBoolean);
        auto* evaluator = new Questbook::Evaluator();
        m_application.AddComponent(evaluator);
        evaluator->RegisterGameFunctions();
    }

    std::array<std::string, 3> texts;

private:
    // Members are destroyed in reverse order, so the application goes first, while the state and
    // the folder still exist.
    TempFolders m_folders;
    ProfileState m_state;
    BenchApplication m_application;
};

QuestFolder& Folder()
{
    // Built on the first call, by whichever benchmark runs first, and then shared until the
    // process exits, so the map and profile are filled only once.
    static QuestFolder s_folder;
    return s_folder;
}

void BM_QuestbooksLoadAndTest(benchmark::State& _state)
{
    // Called for its set-up alone, ahead of the loop so that writing the books is never timed.
    Folder();
    double total = 0.0;
    for (auto _ : _state) {
        const Clock::time_point start = Clock::now();
        // New books each iteration, so every load starts from nothing. The second file names are
        // not among those the folder writes.
        Questbook::Questbook main(nullptr, "questbook.enc", "questbookdlc.enc");
        Questbook::QuestbookDaily daily(nullptr, "questbook_daily.enc", "questbookdlc_daily.enc");
        Questbook::QuestbookDailyRewards rewards(nullptr, "questbook_daily_rewards.enc", "questbookdlc_daily_rewards.enc");
        main.Load();
        daily.Load();
        rewards.Load();
        int complete = 0;
        for (const auto& [name, quest] : main.GetQuestsByName())
            complete += quest->IsComplete() ? 1 : 0;
        // The clock stops before the checks, and the books are destroyed at the end of the
        // iteration, so neither counts.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // Quest 600's statistic asks for 1800 stars: every quest of the full profile holds.
        if (main.GetQuestsByName().size() != 600 || daily.GetQuestsByName().size() != 200 || complete != 600)
            std::abort();
        _state.SetIterationTime(seconds);
        total += seconds;
    }
    // Average milliseconds per iteration over the budget: 0.2 s in 10 iterations is 20 ms, a share
    // of 0.4.
    _state.counters["budget_share"] = total * 1000.0 / double(_state.iterations()) / kBudgetMs;
}
BENCHMARK(BM_QuestbooksLoadAndTest)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_QuestbookJsonParseOnly(benchmark::State& _state)
{
    const QuestFolder& folder = Folder();
    for (auto _ : _state) {
        for (const std::string& text : folder.texts) {
            Json::Value root;
            std::string error;
            if (!Kelvane::Engine::FileUtils::ParseJson(text.data(), text.size(), false, root, error))
                std::abort();
            // Keeps the compiler from dropping a parse whose result is otherwise unused.
            benchmark::DoNotOptimize(root);
        }
    }
}
BENCHMARK(BM_QuestbookJsonParseOnly)->Unit(benchmark::kMillisecond);

} // namespace
