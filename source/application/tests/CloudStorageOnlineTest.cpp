// The cloud copy of the profile through the kit's storage service as the
// application starts it, and the conflict report in the client analytics.
#include "source/application/tests/OnlineApplicationFixture.h"

#include "backend/Endpoints.h"
#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "crosslane/Hivelet/HiveletStorage.h"
#include "crosslane/ServiceManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "zcs/session/Session.h"

#include <json/json.h>

#include <sstream>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;
using Crosslane_Legacy::Hivelet::HiveletStorage;
using Crosslane_Legacy::Hivelet::StorageErrorResult;
using Crosslane_Legacy::Hivelet::StorageKeyResult;
using Crosslane_Legacy::Hivelet::StorageValueResult;

namespace {

// What the storage's signals told: "key=value", "key" or "key:code".
struct StorageHeard : Crosslane_Legacy::SignalListener {
    void GetSucceeded(const StorageValueResult& _result) { heard.push_back(std::string(_result.key) + "=" + _result.value); }
    void SetSucceeded(const StorageKeyResult& _result) { heard.push_back(_result.key); }
    // Serves both the failed-get and the failed-set signal, so an entry such as "key:1" does not
    // tell which of the two requests failed.
    void Failed(const StorageErrorResult& _result)
    {
        heard.push_back(std::string(_result.key) + ":" + std::to_string(_result.errorCode));
    }
    // Grows in order of arrival and is not cleared within a test, because Next() recognises a new
    // result by the growth in size.
    std::vector<std::string> heard;
};

// A test calls StartedStorage() once, then follows each storage request with one Next() before
// making another, so that results pair up with requests.
class CloudStorageOnlineTest : public Testing::OnlineApplicationTest {
protected:
    // Started, with the application's storage service listened to.
    HiveletStorage& StartedStorage()
    {
        Start();
        auto* storage = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<HiveletStorage>();
        EXPECT_NE(storage, nullptr);
        // All four signals are connected before the test makes its first request, so none of its
        // results can go unheard.
        storage->OnGetSucceeded().Connect({&m_heard, &StorageHeard::GetSucceeded});
        storage->OnSetSucceeded().Connect({&m_heard, &StorageHeard::SetSucceeded});
        storage->OnGetFailed().Connect({&m_heard, &StorageHeard::Failed});
        storage->OnSetFailed().Connect({&m_heard, &StorageHeard::Failed});
        return *storage;
    }

    // The next result heard.
    std::string Next()
    {
        // Only results arriving after this point count: with one entry already heard, the wait
        // ends at the second. Running frames between a request and this call could therefore use
        // up its result.
        const size_t before = m_heard.heard.size();
        EXPECT_TRUE(Frames([&] { return m_heard.heard.size() > before; }));
        // After a wait that fails, this is the previous result, or "" if there was none; the
        // failed expectation above is already recorded and the test goes on.
        return m_heard.heard.empty() ? "" : m_heard.heard.back();
    }

    // The lines the client analytics wrote to its file for the event.
    std::vector<std::string> Written(const std::string& _name) const
    {
        std::istringstream lines(Engine::Testing::TempFolders::Get(m_folders.Caches() / ClientSideAnalytics::kEventLogFile));
        std::vector<std::string> written;
        for (std::string line; std::getline(lines, line);) {
            // The quotes on both sides make the match exact: asking for "cloud_data" would not
            // pick up a "cloud_data_conflict" line.
            if (line.find("\"name\":\"" + _name + "\"") != std::string::npos)
                written.push_back(line);
        }
        return written;
    }

    StorageHeard m_heard;
};

} // namespace

TEST_F(CloudStorageOnlineTest, TheProfilesCloudCopyIsStoredPackedAndReadBackUnchanged)
{
    HiveletStorage& storage = StartedStorage();
    const std::string key = ProfileCloudKey.CStr();
    ASSERT_TRUE(storage.Get(0, key));
    EXPECT_EQ(Next(), key + ":1") << "nothing in the cloud yet";

    Json::Value profile;
    ProgressLogic::GetInstance().GetPlayer()->Serialise(profile);
    Json::StreamWriterBuilder writer;
    // An empty indentation makes the writer put the whole document on one line.
    writer["indentation"] = "";
    const std::string text = Json::writeString(writer, profile);
    // Keeps the round trip from passing on a profile that serialised to next to nothing.
    ASSERT_GT(text.size(), 100u);
    ASSERT_TRUE(storage.Set(0, key, text, 2, {}));
    EXPECT_EQ(Next(), key);
    ASSERT_TRUE(storage.Get(0, key));
    EXPECT_EQ(Next(), key + "=" + text);
}

TEST_F(CloudStorageOnlineTest, AConflictKeepsTheDevicesProfileAndIsReportedOnceToTheClientAnalytics)
{
    HiveletStorage& storage = StartedStorage();
    const std::string key = ProfileCloudKey.CStr();
    ASSERT_TRUE(storage.Set(0, key, "device", 2, {}));
    ASSERT_EQ(Next(), key);

    // Another device of the player stores its copy.
    const httplib::Headers headers = {
        {backend::kAccessTokenHeader, Crosslane_Legacy::Hivelet::HiveletPlatformCpp::GetIdentity()->getAccessToken()}};
    const httplib::Params form = {{"key", key}, {"value", "other"}, {"encoding", "SDKv1"}, {"hash", ""},
                                  {"force", "true"}};
    // Posted straight to the backend with the player's own token, past the storage service, so the
    // device's side hears no signal of the change.
    const auto other = backend().client()->Post("/storage/1.0/state", headers, form);
    // The result is false when no response came, so it is tested before the status is read.
    ASSERT_TRUE(other && other->status == 200);

    // With no conflict logged up to here, the single line counted below must come from the second
    // Set.
    ASSERT_TRUE(Written("cloud_data_conflict").empty());
    ASSERT_TRUE(storage.Set(0, key, "device again", 2, {}));
    // The conflict still ends in the success signal: a bare key, not "key:code".
    EXPECT_EQ(Next(), key);
    const std::vector<std::string> reported = Written("cloud_data_conflict");
    ASSERT_EQ(reported.size(), 1u);
    // With the game's common parameters of the session.
    const std::string firstParameter = ClientSideAnalytics::GetInstance().GetSessionParameters().at(0).first;
    EXPECT_NE(reported[0].find("[\"" + firstParameter + "\","), std::string::npos) << reported[0];
    ASSERT_TRUE(storage.Get(0, key));
    // The device's second value has replaced "other" in the cloud.
    EXPECT_EQ(Next(), key + "=device again");
}
