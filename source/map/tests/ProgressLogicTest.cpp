/*
 * Drives the ProgressLogic singleton and the profile it hands out through loading, saving and
 * reporting, with files in temporary folders and a game service that writes down its calls. A test
 * changes the profile, saves it and drops it with ResetPlayer, so that the next GetPlayer has to
 * read the file back. Reports travel from the profile through GameServicesManager to the attached
 * service. Both singletons outlive a test, so the fixture detaches the service and drops the
 * profile at the end.
 */
#include "source/map/ProgressLogic.h"

#include "engine/GameCenter/GameServicesComponent.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/TQNUsers/TQNPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// What the profile hands the platform's game service.
struct RecordingGameServices : Engine::GameServicesComponent {
    void Initialise() override {}
    void ShowAchievements() override {}
    void ShowLeaderboards() override {}
    void QueueAchievement(const Engine::String& _id, uint32_t _percent) override
    {
        // Achievements are noted as id@percent and scores as board=value in one list, so a single
        // comparison checks both the contents and the order of the calls.
        reports.push_back(std::string(_id.CStr()) + "@" + std::to_string(_percent));
    }
    void QueueScore(const Engine::String& _leaderboard, int64_t _value) override
    {
        reports.push_back(std::string(_leaderboard.CStr()) + "=" + std::to_string(_value));
    }
    void SignIn()
    {
        // The flag is set before the signal goes out, so a listener that asks during Emit already
        // finds the service signed in.
        m_bSignedIn = true;
        m_SignInSignal.Emit();
    }
    std::vector<std::string> reports;
};

struct ProgressLogicTest : ::testing::Test {
    ~ProgressLogicTest() override
    {
        // The folders member still exists while this body runs; it is destroyed only afterwards.
        GameServicesManager::GetInstance().Attach(nullptr);
        ProgressLogic::GetInstance().ResetPlayer();
    }
    Engine::Testing::TempFolders folders;
};

TEST_F(ProgressLogicTest, TheProfileIsMadeAndLoadedOnceAndSavedWithACloudRequest)
{
    ProgressLogic& logic = ProgressLogic::GetInstance();
    logic.SavePlayer(); // no profile yet: nothing
    EXPECT_FALSE(std::filesystem::exists(folders.Documents() / "localplayer.enc"));

    TQNPlayer* player = logic.GetPlayer();
    EXPECT_EQ(logic.GetPlayer(), player);
    EXPECT_EQ(player->GetLoadState(), TQNPlayer::kLoadFailed) << "no save file yet";
    player->AddTokens("test", 42, true);
    player->MarkTransactionsProcessed();
    // Added after the marking, so this transaction is the one still unprocessed when the save
    // drops the others.
    player->AddTokens("test", 8, true);
    logic.SavePlayer();
    EXPECT_TRUE(player->IsCloudSyncPending());
    EXPECT_EQ(player->GetTokenTransactions().GetTransactions().size(), 1u) << "processed ones are dropped";

    logic.ResetPlayer();
    TQNPlayer* again = logic.GetPlayer();
    EXPECT_EQ(again->GetLoadState(), TQNPlayer::kLoaded);
    // Both amounts survive the reload, 42 + 8 = 50, although the first transaction was dropped
    // from the list.
    EXPECT_EQ(again->GetGold(), 50);
    logic.ResetWorldModel();
    EXPECT_EQ(logic.GetPlayer()->GetGold(), 50);
}

// Every spend or gain of gold, lives or boosts reaches the file at the end of its frame,
// without waiting for a screen's save; a frame that changed none writes nothing.
TEST_F(ProgressLogicTest, AWalletChangeIsSavedAtTheEndOfItsFrame)
{
    ProgressLogic& logic = ProgressLogic::GetInstance();
    TQNPlayer* player = logic.GetPlayer();
    const std::filesystem::path file = folders.Documents() / "localplayer.enc";
    logic.SaveWalletChange();
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing changed since the load";

    // The changes add up over the rounds: gold 30 - 10 = 20 and boosts of kind 6 2 - 1 = 1, which
    // the reload at the end checks.
    const std::function<void()> changes[] = {
        [player] { player->AddTokens("test", 30, true); },
        [player] { player->SpendGold("map", "test", 10); },
        [player] { player->GetLivesInventory().UseLives(1); },
        [player] { player->GetPowerups().AddPowerup("", 6, 2, true); },
        [player] { player->GetPowerups().ConsumePowerup(6, true); },
    };
    for (const auto& change : changes) {
        change();
        logic.SaveWalletChange();
        ASSERT_TRUE(std::filesystem::exists(file));
        const std::filesystem::path aside = folders.Root() / "aside.enc";
        // With the file moved away, a needless second save would show as a new file. It is moved
        // back so the reload after the loop can find it.
        std::filesystem::rename(file, aside);
        logic.SaveWalletChange();
        EXPECT_FALSE(std::filesystem::exists(file)) << "saved again with nothing changed";
        std::filesystem::rename(aside, file);
    }
    // The last change's save, read by a new start.
    logic.ResetPlayer();
    player = logic.GetPlayer();
    EXPECT_EQ(player->GetGold(), 20);
    EXPECT_EQ(player->GetLivesInventory().GetLives(), 4);
    EXPECT_EQ(player->GetPowerups().GetPowerupCount(6), 1u);
}

TEST_F(ProgressLogicTest, AchievementsAndScoresReachTheGameServiceOnceItIsThere)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // No service is attached yet, so nothing is reported here; the profile keeps the unlock and it
    // comes out at sign-in.
    player->UnlockAchievement("015");
    Engine::SharedPtr<RecordingGameServices> services(new RecordingGameServices());
    GameServicesManager::GetInstance().Attach(services.Get());
    player->UnlockAchievement("014");
    player->UnlockAchievement("014");
    EXPECT_EQ(services->reports, (std::vector<std::string>{"014@100"})) << "reported when new only";

    services->reports.clear();
    player->CountPoppedPig();
    // Signing in sends the scores first and then the achievements in the order of their unlocking,
    // 015 before 014. The popped pig is the 1 on board 0002.
    services->SignIn();
    EXPECT_EQ(services->reports, (std::vector<std::string>{"0001=0", "0002=1", "0003=0", "0004=0", "0005=0",
                                                           "015@100", "014@100"}));
}

} // namespace
} // namespace Kelvane::Fizzgrove
