/*
 * Checks the storage service against the backend's key store: which storage a key format uses, how
 * a conflict with another device ends and what Destroy cancels. StorageListener writes the four
 * result signals into two lists of short strings, one for reads and one for writes. The set and
 * get helpers start an operation and run frames until the matching list has grown, so a test reads
 * like plain calls. kept asks the backend directly and so shows what really arrived there. A test
 * installs a player and calls Initialise before it uses set or get.
 */
#include "backend/Endpoints.h"
#include "crosslane/Hivelet/HiveletStorageCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "zcs/core/Exception.h"
#include "zcs/session/Session.h"

#include <gtest/gtest.h>

#include <json/json.h>

#include <optional>
#include <string>
#include <vector>

using namespace Kelvane::Crosslane_Legacy;
using namespace Kelvane::Crosslane_Legacy::Hivelet;

namespace {

// What the storage's four signals told, each result as "key", "key=value" or "key:code".
class StorageListener : public SignalListener {
public:
    // The signals are given this object's address, so it must stay where it was built; the fixture
    // constructs it in place with emplace for that reason.
    explicit StorageListener(HiveletStorage& _storage)
    {
        _storage.OnGetSucceeded().Connect({this, &StorageListener::GetSucceeded});
        _storage.OnSetSucceeded().Connect({this, &StorageListener::SetSucceeded});
        _storage.OnGetFailed().Connect({this, &StorageListener::GetFailed});
        _storage.OnSetFailed().Connect({this, &StorageListener::SetFailed});
    }

    void GetSucceeded(const StorageValueResult& _result) { got.push_back(std::string(_result.key) + "=" + _result.value); }
    void SetSucceeded(const StorageKeyResult& _result) { set.push_back(_result.key); }
    // Failures join the same list as successes, so a helper waiting for the list to grow wakes on
    // either.
    void GetFailed(const StorageErrorResult& _result) { got.push_back(failure(_result)); }
    void SetFailed(const StorageErrorResult& _result) { set.push_back(failure(_result)); }

    std::vector<std::string> got;
    std::vector<std::string> set;

private:
    static std::string failure(const StorageErrorResult& _result)
    {
        // Key "k" with error code 2 becomes "k:2"; the colon tells it from a value that was read,
        // such as "k=2".
        return std::string(_result.key) + ":" + std::to_string(_result.errorCode);
    }
};

class StorageServiceTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        // kept compares the backend's whole store, so values left there by an earlier test would
        // break it.
        const auto cleared = backend().client()->Delete("/_control/storage");
        ASSERT_TRUE(cleared && cleared->status == 204);
        m_storage = new HiveletStorageCpp();
        ServiceManager::GetInstance()->AddService(m_storage);
        m_heard.emplace(*m_storage);
    }
    void TearDown() override
    {
        // The listener goes before the base fixture is torn down, the reverse of the order in
        // SetUp.
        m_heard.reset();
        KitFixture::TearDown();
    }

    // Sets and waits for the outcome; the last one heard.
    std::string set(int32_t _format, const std::string& _key, const std::string& _value, int32_t _mode = 1)
    {
        // The length is compared, not just tested for zero, because a test sets several times:
        // with one "k" already heard, the wait ends at two.
        const std::size_t before = m_heard->set.size();
        EXPECT_TRUE(m_storage->Set(_format, _key, _value, _mode, {}));
        EXPECT_TRUE(framesUntil([&] { return m_heard->set.size() > before; }));
        // After a wait without any result the list may be empty, and back() on an empty vector is
        // undefined.
        return m_heard->set.empty() ? "" : m_heard->set.back();
    }

    std::string get(int32_t _format, const std::string& _key)
    {
        const std::size_t before = m_heard->got.size();
        EXPECT_TRUE(m_storage->Get(_format, _key));
        EXPECT_TRUE(framesUntil([&] { return m_heard->got.size() > before; }));
        return m_heard->got.empty() ? "" : m_heard->got.back();
    }

    // The values the backend keeps, "key=value" in key order.
    static std::vector<std::string> kept()
    {
        const auto result = backend().client()->Get("/_control/storage");
        // A failed request or an unreadable body ends as a null JSON value, over which the loop
        // runs zero times, so the result is an empty list.
        const Json::Value values = backend::parseJson(result ? result->body : "").value_or(Json::Value())["values"];
        std::vector<std::string> entries;
        for (const Json::Value& value : values)
            entries.push_back(value["key"].asString() + "=" + value["value"].asString());
        return entries;
    }

    HiveletStorageCpp* m_storage = nullptr; // owned by the registry
    std::optional<StorageListener> m_heard;
};

} // namespace

TEST_F(StorageServiceTest, EachKeyFormatHasItsStorageMadeOnceWithTheIdentityOfItsTime)
{
    // Called directly and not through get, because the failure is an exception and no signal would
    // end the wait.
    EXPECT_THROW(m_storage->Get(0, "k"), zcs::Exception) << "no identity before Initialise";
    installNewPlayer();
    m_storage->Initialise();
    EXPECT_EQ(set(0, "k", "first player"), "k");
    EXPECT_EQ(set(1, "k", "scoped"), "k");
    // One key was written in two formats and the backend holds two entries: format 0 keeps "k",
    // format 1 puts a prefix before it. The prefixed key comes first because '[' sorts before 'k'.
    EXPECT_EQ(kept(), (std::vector<std::string>{"[my]/[client]/k=scoped", "k=first player"}));

    // A new identity without Destroy: the storage of format 0 is still the first player's.
    installNewPlayer();
    m_storage->Initialise();
    EXPECT_EQ(get(0, "k"), "k=first player");

    // Destroy lets go of the first player's storage, so format 0 is made again for the second
    // player, who has stored nothing: the read fails with code 1.
    m_storage->Destroy();
    m_storage->Initialise();
    EXPECT_EQ(get(0, "k"), "k:1");
}

TEST_F(StorageServiceTest, AConflictKeepsTheDevicesValueAndIsReportedOnce)
{
    installNewPlayer();
    m_storage->Initialise();
    int reports = 0;
    m_storage->SetConflictReporter([&] { ++reports; });
    ASSERT_EQ(set(0, "k", "device one"), "k");

    // Another device of the player stores its own value.
    const httplib::Headers headers = {{backend::kAccessTokenHeader, HiveletPlatformCpp::GetIdentity()->getAccessToken()}};
    const httplib::Params form = {{"key", "k"}, {"value", "device two"}, {"encoding", "SDKv1"}, {"hash", ""},
                                  {"force", "true"}};
    const auto other = backend().client()->Post("/storage/1.0/state", headers, form);
    ASSERT_TRUE(other && other->status == 200);

    EXPECT_EQ(set(0, "k", "device one again", 2), "k");
    EXPECT_EQ(reports, 1);
    // Both sets ended as plain successes: the conflict reached the reporter, but no failure such
    // as "k:2" was signalled in between.
    EXPECT_EQ(m_heard->set, (std::vector<std::string>{"k", "k"}));
    EXPECT_EQ(get(0, "k"), "k=device one again");

    // A second conflict on the forced store is the game's to hear.
    backend::Fault conflict;
    conflict.status = 409;
    conflict.method = "POST";
    // One refusal meets the ordinary store and the other the forced store that follows it. With a
    // single one the forced store would succeed, as it did above.
    conflict.times = 2;
    ASSERT_TRUE(backend().addFault("/storage/1.0/state", conflict));
    EXPECT_EQ(set(0, "k", "device one once more"), "k:2");
    // Two refusals in one set add a single report, from 1 to 2.
    EXPECT_EQ(reports, 2);
}

TEST_F(StorageServiceTest, DestroyDropsTheAnswersStillOut)
{
    installNewPlayer();
    m_storage->Initialise();
    backend::Fault slow;
    slow.delayMs = 300;
    ASSERT_TRUE(backend().addFault("/storage/1.0/state", slow));
    // The set helper is no use here, as it would wait for an outcome that must not come.
    ASSERT_TRUE(m_storage->Set(0, "k", "v", 1, {}));
    m_storage->Destroy();
    // The wait of 500 ms is longer than the 300 ms delay, so an answer that had not been dropped
    // would have been heard by then.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    ASSERT_TRUE(framesUntil([&] { return std::chrono::steady_clock::now() > until; }));
    EXPECT_TRUE(m_heard->set.empty());
}
