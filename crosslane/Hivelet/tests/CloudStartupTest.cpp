/*
 * Plays the application's start-up against the test backend: restore a stored session, migrate a
 * legacy identity or register a new player, then hand the session to the platform service.
 * startUp() makes that choice and runs frames until a callback fills an Outcome. Calling it twice
 * within a test plays a restart, since the stored session remains between the calls. Other tests
 * cover the limit on a frame's time step, the analytics object that comes with a session, and the
 * observer on the shared store.
 */
#include "crosslane/Hivelet/IdentityToSessionMigrationCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "platform/store/Store.h"
#include "tarnel/modules/io/tests/TempFolder.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/CloudSettings.h"
#include "zcs/core/HostHooks.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Kelvane::Crosslane_Legacy;
using namespace Kelvane::Crosslane_Legacy::Hivelet;

namespace {

// Success and failure both set done, so a wait ends either way; code has a value only after a
// failure.
struct Outcome {
    bool done = false;
    std::optional<SessionService::ErrorCode> code;
    std::shared_ptr<SessionService> session;
};

SessionService::SuccessCallback succeeded(Outcome& _outcome)
{
    // Holds a reference, so the Outcome must stay alive until the request has ended.
    return [&_outcome] { _outcome.done = true; };
}

SessionService::ErrorCallback failed(Outcome& _outcome)
{
    return [&_outcome](SessionService::ErrorCode _code) {
        _outcome.code = _code;
        _outcome.done = true;
    };
}

class CloudStartupTest : public KitFixture {
protected:
    // The application's choice at start-up: the stored session, else a legacy
    // identity, else a new player; the session reaches the platform service.
    std::shared_ptr<SessionService> startUp()
    {
        Outcome outcome;
        // Made here and not inside its branch, so that it stays alive through the frames in which
        // the migration runs.
        IdentityToSessionMigrationCpp migration(config());
        auto session = std::make_shared<SessionServiceCpp>(config());
        // Right for restoring and registering, which fill this very session; a migration replaces
        // it with the one it delivers.
        outcome.session = session;
        // The order matters: a stored session goes before a legacy identity, and only with neither
        // is a player registered. Registering first would give a returning player a new account.
        if (SessionServiceCpp::HasRestorableSession()) {
            session->Restore(succeeded(outcome), failed(outcome));
        } else if (IdentityToSessionMigrationCpp::HasMigratableIdentity()) {
            migration.RestoreMigratableIdentity(
                [&](std::shared_ptr<SessionService> _migrated) {
                    outcome.session = std::move(_migrated);
                    outcome.done = true;
                },
                failed(outcome));
        } else {
            session->RegisterPlayer(succeeded(outcome), failed(outcome));
        }
        // EXPECT is used because a gtest ASSERT needs a function that returns void. After a
        // failure the function therefore still goes on and returns the session it has.
        EXPECT_TRUE(framesUntil([&] { return outcome.done; }));
        EXPECT_FALSE(outcome.code);
        m_platform->SetSession(outcome.session);
        return outcome.session;
    }
};

} // namespace

TEST_F(CloudStartupTest, AFiveSecondFrameAdvancesTheCloudClientByAFifthOfASecond)
{
    // Only its address is used, as the key under which the hooks are posted and removed.
    static const char owner = 0;
    bool early = false;
    bool late = false;
    m_platform->SetActive(true);
    // A step is limited to 0.2 seconds, so the two updates below advance the client by at most
    // 0.4. The hook at 0.15 must have run by then and the one at 0.45 must not.
    zcs::core::postHook(&owner, [&] { early = true; }, 0.15f);
    zcs::core::postHook(&owner, [&] { late = true; }, 0.45f); // beyond two clamped steps
    const auto frameStart = std::chrono::steady_clock::now();
    // Five real seconds pass as well as the 5000 given to UpdateAll, so the limit is tested
    // whether the client goes by the clock or by the frame time.
    while (std::chrono::steady_clock::now() - frameStart < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ServiceManager::GetInstance()->UpdateAll(5000);
    ServiceManager::GetInstance()->UpdateAll(0);
    EXPECT_TRUE(early);
    EXPECT_FALSE(late);
    // The late hook is still waiting and refers to a local variable, so it must be gone before the
    // test returns.
    zcs::core::removeHooks(&owner);
}

TEST_F(CloudStartupTest, ANewPlayerIsRegisteredAndARestartRestoresItsSession)
{
    ASSERT_FALSE(SessionServiceCpp::HasRestorableSession());
    ASSERT_FALSE(IdentityToSessionMigrationCpp::HasMigratableIdentity());
    // If the count cannot be read, this is -1 and the check below expects 0, which cannot be the
    // count once a player has been registered.
    const int64_t playersBefore = backend().playerCount().value_or(-1);

    const std::shared_ptr<SessionService> first = startUp();
    EXPECT_EQ(backend().playerCount(), playersBefore + 1);
    const std::string playerId = first->GetCurrentPlayer().GetId();
    EXPECT_FALSE(playerId.empty());
    // Compares pointers: the platform must hold the very same cloud session, not another one for
    // the same player.
    EXPECT_EQ(HiveletPlatformCpp::GetIdentity(), static_cast<SessionServiceCpp&>(*first).GetCloudSession());
    EXPECT_TRUE(SessionServiceCpp::HasRestorableSession());

    // The next start restores the stored session instead of registering.
    const std::shared_ptr<SessionService> restarted = startUp();
    EXPECT_EQ(backend().playerCount(), playersBefore + 1);
    EXPECT_EQ(restarted->GetCurrentPlayer().GetId(), playerId);
    EXPECT_EQ(HiveletPlatformCpp::GetIdentity(), static_cast<SessionServiceCpp&>(*restarted).GetCloudSession());
    // The player is the same but the cloud session is a new object. The first one is still held,
    // so the pointers cannot match through a reused address.
    EXPECT_NE(static_cast<SessionServiceCpp&>(*first).GetCloudSession(),
              static_cast<SessionServiceCpp&>(*restarted).GetCloudSession());
}

TEST_F(CloudStartupTest, ALegacyIdentityIsMigratedWhenNoSessionIsStored)
{
    const std::optional<std::string> identity = backend().controlPost("/_control/identities", "{}");
    ASSERT_TRUE(identity);
    // Storing the refresh token under the legacy key is enough to make the identity migratable.
    zcs::core::CloudSettings::set(kLegacyToken, util::JSON::parse(*identity)["refreshToken"].asString());
    ASSERT_TRUE(IdentityToSessionMigrationCpp::HasMigratableIdentity());

    const std::shared_ptr<SessionService> migrated = startUp();
    // Both roads are counted, so a start that migrated and also registered a player would fail
    // here.
    EXPECT_EQ(backend().requestCount("/session/1/apps/app/sessions/migrate"), 1);
    EXPECT_EQ(backend().requestCount("/session/1/apps/app/sessions/register"), 0);
    // Checks the real class before the static_cast below relies on it.
    ASSERT_TRUE(migrated->GetClass()->IsA(SessionServiceCpp::StaticClass()));
    EXPECT_FALSE(migrated->GetCurrentPlayer().GetId().empty());
    EXPECT_EQ(HiveletPlatformCpp::GetIdentity(), static_cast<SessionServiceCpp&>(*migrated).GetCloudSession());
}

TEST_F(CloudStartupTest, EachMigrationDeliversItsOwnSessionService)
{
    zcs::core::CloudSettings::set(
        kLegacyToken,
        util::JSON::parse(*backend().controlPost("/_control/identities", "{}"))["refreshToken"].asString());
    IdentityToSessionMigrationCpp migration(config());
    std::vector<std::shared_ptr<SessionService>> delivered;
    Outcome failure;
    // One migration object serves both rounds. i is the number of deliveries expected so far, so
    // each round waits for its own session or for a failure.
    for (size_t i = 1; i <= 2; ++i) {
        migration.RestoreMigratableIdentity(
            [&](std::shared_ptr<SessionService> _session) { delivered.push_back(std::move(_session)); },
            failed(failure));
        ASSERT_TRUE(framesUntil([&] { return delivered.size() == i || failure.done; }));
        ASSERT_FALSE(failure.code);
    }
    // Both services are still held in the vector, so different pointers mean different objects.
    EXPECT_NE(delivered[0], delivered[1]);
    EXPECT_NE(static_cast<SessionServiceCpp&>(*delivered[0]).GetCloudSession(),
              static_cast<SessionServiceCpp&>(*delivered[1]).GetCloudSession());
}

TEST_F(CloudStartupTest, WithAnalyticsOnEverySessionHasAnAnalyticsObjectUntilShutdown)
{
    m_platform->Initialise(config(), true, "Kelvane", "kelvane");
    // Switching analytics on is not enough; the object appears only once a session has been set.
    EXPECT_EQ(HiveletPlatformCpp::GetAnalytics(), nullptr);
    startUp();
    EXPECT_NE(HiveletPlatformCpp::GetAnalytics(), nullptr);
    startUp(); // a new session remakes it
    EXPECT_NE(HiveletPlatformCpp::GetAnalytics(), nullptr);
    m_platform->Shutdown();
    EXPECT_EQ(HiveletPlatformCpp::GetAnalytics(), nullptr);
    EXPECT_EQ(HiveletPlatformCpp::GetIdentity(), nullptr);
}

TEST_F(CloudStartupTest, StartingTheCloudClientObservesTheProcesssStore)
{
    TempFolder folder;
    Kelvane::Store::Settings settings;
    // A temporary folder keeps the store's data apart from that of other runs.
    settings.dataFolder = folder.path();
    Kelvane::Store::Store store(settings);
    // Set before Initialise, because the store is observed from the moment the cloud client
    // starts.
    Kelvane::Store::Store::SetShared(&store);
    m_platform->Initialise(config(), false, "Kelvane", "kelvane");
    m_platform->EnableSystemLog();
    // No payment service yet: the observer hears of it, answers no and keeps it for later.
    EXPECT_TRUE(store.StartStorePurchase("kelvane.gold_pack_1"));
    EXPECT_EQ(logged("User initiated purchase of 'kelvane.gold_pack_1' from the App Store.").size(), 1u);
    EXPECT_TRUE(store.GetTransactions().empty());
    m_platform->DisableSystemLog();
    // The store is a local object, so the shared pointer must be cleared before it is destroyed.
    Kelvane::Store::Store::SetShared(nullptr);
}
