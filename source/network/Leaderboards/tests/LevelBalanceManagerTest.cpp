// The remote level balance against the local backend's level-balance service, switched by the
// remote settings and fed by the player's session.
#include "source/network/Leaderboards/LevelBalanceManager.h"

#include "crosslane/HttpRequestService.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "crosslane/RemoteSettingsService.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/state/ConnectionManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Crosslane_Legacy::Hivelet::SessionServiceCpp;

// What the levels loaded for play are told: applied (true) or taken back (false).
struct BalanceWatcher : Crosslane_Legacy::SignalListener {
    void OnChanged(bool _applied) { told.push_back(_applied); }
    std::vector<bool> told;
};

// The manager is driven by hand: a test sets the table on the backend, switches the setting on and
// calls Update, and the answer comes in with later frames.
class LevelBalanceManagerTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        ServiceManager::GetInstance()->AddService(new Crosslane_Legacy::HttpRequestService(2));
        m_remote = new Crosslane_Legacy::RemoteSettingsService("none.json", "none_downloaded.json");
        ServiceManager::GetInstance()->AddService(m_remote);
        auto session = std::make_shared<SessionServiceCpp>(restoredSession());
        m_platform->SetSession(session);
        ConnectionManager::GetInstance().SetSession(session);
        m_manager = std::make_unique<LevelBalanceManager>(backend().baseUrl());
    }
    void TearDown() override
    {
        // The manager goes before the fixture's tear-down, so it is gone by the time the HTTP
        // service holding its request is destroyed.
        m_manager.reset();
        ConnectionManager::GetInstance().SetSession(nullptr);
        KitFixture::TearDown();
    }

    // Sets isEnabled under levelBalanceManager in the first entry of settingsList. Switching off
    // takes effect in the manager at once, without an Update.
    void Switch(bool _on)
    {
        Json::Value block;
        block["settingsList"][0]["levelBalanceManager"]["isEnabled"] = _on;
        m_remote->ApplyABSettings(block);
    }
    // The text is passed on as it stands, so a malformed answer can be set as well.
    void Table(const std::string& _answer)
    {
        const auto put = backend().client()->Put("/_control/levels", _answer, "application/json");
        ASSERT_TRUE(put && put->status == 204);
    }
    int64_t Requests() { return backend().requestCount("/api/v2/levels"); }
    // Frames until the manager is no longer waiting for an answer.
    bool Answered()
    {
        // The manager is not in the service registry, so each check updates it by hand. The wait
        // ends at every status but in flight, failed included, which is why the tests look at the
        // status separately.
        return framesUntil([&] {
            m_manager->Update();
            return m_manager->GetStatus() != LevelBalanceManager::eStatus_InFlight;
        });
    }
    // Moves first, then the four scores; an empty list means that the level has no balance.
    std::vector<int32_t> Values(int32_t _level)
    {
        const LevelBalance* balance = m_manager->GetLevelBalance(_level);
        if (balance == nullptr)
            return {};
        return {balance->moves, balance->scores[0], balance->scores[1], balance->scores[2], balance->scores[3]};
    }

    Engine::Testing::TempFolders folders;
    Crosslane_Legacy::RemoteSettingsService* m_remote = nullptr; // owned by the registry
    std::unique_ptr<LevelBalanceManager> m_manager;
};

TEST_F(LevelBalanceManagerTest, OnWithASessionTheLevelsTakeTheTablesCompleteEntries)
{
    // Entries 13 to 16 each break one rule: moves of 0, three scores instead of four, moves given
    // as text, a score that is not whole. The null is passed over without stopping the reading.
    // Level 12 comes twice, and the fifth score of its later entry is ignored.
    Table(R"({"levels": [
        {"id": 12, "moves": 30, "scores": [1000, 2000, 3000, 4000]},
        {"id": 13, "moves": 0, "scores": [1, 2, 3, 4]},
        {"id": 14, "moves": 9, "scores": [1, 2, 3]},
        {"id": 15, "moves": "9", "scores": [1, 2, 3, 4]},
        {"id": 16, "moves": 9, "scores": [1, 2.5, 3, 4]},
        null,
        {"id": 12, "moves": 31, "scores": [1100, 2100, 3100, 4100, 99]}]})");
    BalanceWatcher loaded;
    m_manager->m_balanceChanged.Connect({&loaded, &BalanceWatcher::OnChanged});
    m_manager->Update();
    EXPECT_EQ(Requests(), 0) << "off: nothing asked";
    Switch(true);
    m_manager->Update();
    EXPECT_EQ(m_manager->GetStatus(), LevelBalanceManager::eStatus_InFlight);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(m_manager->GetStatus(), LevelBalanceManager::eStatus_Received);
    EXPECT_EQ(Values(12), (std::vector<int32_t>{31, 1100, 2100, 3100, 4100})) << "the later entry holds";
    for (int32_t refused : {13, 14, 15, 16})
        EXPECT_TRUE(Values(refused).empty()) << refused;
    // Both entries of level 12 share one place, and the refused ones take none.
    EXPECT_EQ(m_manager->GetTable().size(), 1u);
    EXPECT_EQ(Requests(), 1);

    // Off puts the files' values back at once; on again waits for the next answer.
    Switch(false);
    EXPECT_TRUE(Values(12).empty());
    EXPECT_EQ(m_manager->GetStatus(), LevelBalanceManager::eStatus_Idle);
    Table(R"({"levels": [{"id": 12, "moves": 40, "scores": [5, 6, 7, 8]}]})");
    Switch(true);
    // Switching off dropped the old table, so no values stand in until the answer comes.
    EXPECT_TRUE(Values(12).empty()) << "not before the answer";
    m_manager->Update();
    ASSERT_TRUE(Answered());
    EXPECT_EQ(Values(12), (std::vector<int32_t>{40, 5, 6, 7, 8}));
    EXPECT_EQ(Requests(), 2);
    EXPECT_EQ(loaded.told, (std::vector<bool>{true, false, true})) << "applied, taken back, applied";
}

TEST_F(LevelBalanceManagerTest, FailedAndMalformedAnswersKeepOrEmptyTheTableAsTheyShould)
{
    // A good table to start from; without it a kept table could not be told from an empty one.
    Table(R"({"levels": [{"id": 3, "moves": 20, "scores": [1, 2, 3, 4]}]})");
    Switch(true);
    m_manager->Update();
    ASSERT_TRUE(Answered());
    ASSERT_FALSE(Values(3).empty());

    struct Case {
        backend::Fault fault;
        const char* table;
        int32_t status;
        bool kept;
    };
    backend::Fault none;
    backend::Fault dropped;
    dropped.drop = true;
    // A dropped transfer or a status of 500 reports failure and keeps the table. Text that is not
    // JSON, or has no levels member, counts as received but changes nothing. A levels member that
    // is not an array empties the table, so that case comes last: after it nothing would be left
    // to keep.
    const Case cases[] = {
        {answer(500, "{}"), nullptr, LevelBalanceManager::eStatus_Failed, true},
        {dropped, nullptr, LevelBalanceManager::eStatus_Failed, true},
        {none, "not json", LevelBalanceManager::eStatus_Received, true},
        {none, R"({"other": 1})", LevelBalanceManager::eStatus_Received, true},
        {none, R"({"levels": {"id": 3}})", LevelBalanceManager::eStatus_Received, false},
    };
    for (const Case& c : cases) {
        if (c.table != nullptr)
            Table(c.table);
        // A default fault has neither a status nor the drop flag, so none is installed and the
        // backend answers with the table set above.
        if (c.fault.status != 0 || c.fault.drop)
            ASSERT_TRUE(backend().addFault("/api/v2/levels", c.fault));
        // A new session asks again at once.
        ConnectionManager::GetInstance().SetSession(ConnectionManager::GetInstance().GetSession());
        m_manager->Update();
        ASSERT_TRUE(Answered());
        EXPECT_EQ(m_manager->GetStatus(), c.status) << (c.table ? c.table : "fault");
        EXPECT_EQ(!Values(3).empty(), c.kept) << (c.table ? c.table : "fault");
    }
}

// Managers gone with their requests in flight, before the registry's HTTP service goes at the
// end of the test: the leak checker finds an answer's target left behind.
TEST_F(LevelBalanceManagerTest, AManagerGoneMidRequestLeavesNothingBehindOnceTheServiceGoes)
{
    Table(R"({"levels": [{"id": 12, "moves": 30, "scores": [1000, 2000, 3000, 4000]}]})");
    Switch(true);
    auto second = std::make_unique<LevelBalanceManager>(backend().baseUrl());
    for (LevelBalanceManager* manager : {m_manager.get(), second.get()}) {
        manager->Update();
        ASSERT_EQ(manager->GetStatus(), LevelBalanceManager::eStatus_InFlight);
    }
    // One manager goes here and the other in TearDown, both with their requests open and the
    // service still alive. No frame runs in between, so no answer is taken first.
    second.reset();
}

TEST_F(LevelBalanceManagerTest, WithoutASessionNothingIsAsked)
{
    Switch(true);
    ConnectionManager::GetInstance().SetSession(nullptr);
    m_manager->Update();
    // Switching on is not enough: with no session, Update leaves the manager idle instead of
    // failed.
    EXPECT_EQ(m_manager->GetStatus(), LevelBalanceManager::eStatus_Idle);
    EXPECT_EQ(Requests(), 0);
}

} // namespace
} // namespace Kelvane::Fizzgrove
