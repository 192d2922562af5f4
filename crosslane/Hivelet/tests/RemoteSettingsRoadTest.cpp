/*
 * Follows the remote settings from their sources to the values the game reads: a document shipped
 * in the bundle, an earlier download in the caches folder, and one fetched from the test backend.
 * Local tests from the bundle are laid over them according to the player's test group. A test
 * writes its files and sets the served document first, then starts the service, since initialising
 * works from what is on disk and refreshing asks the backend. Frames must run before a fetched
 * document shows.
 */
#include "crosslane/App/AppLifecycleEvents.h"
#include "crosslane/Hivelet/RemoteSettings/HiveletRemoteSettingsService.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "crosslane/Platform/Cpp/Hivelet/AppConfiguration/AppConfigurationCpp.h"
#include "crosslane/Util/StringProtection.h"
#include "engine/IO/FileUtils.h"
#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kelvane::Crosslane_Legacy;
using namespace Kelvane::Crosslane_Legacy::Hivelet;
using Kelvane::Engine::Testing::TempFolders;

namespace {

const char* const kConfigPath = "/configmaster/1/apps/app/config";

// The game's remote settings, with the time of the last request movable.
class Settings : public HiveletRemoteSettingsServiceCpp {
public:
    // Moving the stored time back makes the last request look older, so the interval can pass
    // without a real wait.
    void AgeLastRequest(int64_t _seconds) { m_lastRequestTime -= _seconds; }
};

class RemoteSettingsRoadTest : public KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        installNewPlayer();
        m_appConfig = new AppConfigurationCpp;
        ServiceManager::GetInstance()->AddService(m_appConfig);
        // The configuration service must be registered and created before start() hands it to
        // Initialise.
        m_appConfig->Create();
    }
    void TearDown() override
    {
        // Only a response is required, whatever its status, because not every test has put a
        // document there.
        ASSERT_TRUE(backend().client()->Delete("/_control/configmaster/app"));
        KitFixture::TearDown();
    }

    // The document the backend serves from now on.
    static void serve(const std::string& _document)
    {
        const auto answer = backend().client()->Put("/_control/configmaster/app", _document, "application/json");
        ASSERT_TRUE(answer && answer->status < 300);
    }
    // Plain text goes into the bundle, while putEncoded writes the number encoding into the
    // caches. Both must run before start() to have an effect on it.
    void ship(const std::string& _text) { TempFolders::Put(m_folders.Bundle() / "remoteSettings.default", _text); }
    void putEncoded(const char* _name, const std::string& _text)
    {
        TempFolders::Put(m_folders.Caches() / _name, EncryptStringToU32NumbersAndCRCText(_text));
    }
    std::string decodedCacheFile(const char* _name)
    {
        std::string text;
        // An EXPECT is used because ASSERT macros need a function returning void. After a failure
        // the test goes on with whatever text holds.
        EXPECT_TRUE(DecryptStringFromU32NumbersAndCRCText(TempFolders::Get(m_folders.Caches() / _name), text));
        return text;
    }

    // The application's start: initialise with the configuration, then refresh.
    Settings& start()
    {
        m_settings = new Settings;
        ServiceManager::GetInstance()->AddService(m_settings);
        m_settings->Initialise(m_appConfig);
        m_settings->Refresh();
        return *m_settings;
    }
    // HasSettings turns true for a document fetched in this run, not for a shipped or cached one,
    // which makes it the sign that the download has been taken in.
    bool fetched() { return framesUntil([&] { return m_settings->HasSettings(); }); }

    TempFolders m_folders;
    AppConfigurationCpp* m_appConfig = nullptr; // owned by the registry
    Settings* m_settings = nullptr;             // owned by the registry
};

} // namespace

TEST_F(RemoteSettingsRoadTest, ANewerFetchedDocumentIsStoredAndReplacesTheShippedOne)
{
    // The stamps rise from shipped (100) to cached (150) to served (200), each with its own value,
    // so the number read tells which document is in use: 1800, 1500 or 900.
    ship(R"({"updatedAt": 100, "game": {"life_recharge": 1800}})");
    putEncoded("remotesettings.dat", R"({"updatedAt": 150, "game": {"life_recharge": 1500}})");
    serve(R"({"updatedAt": 200, "game": {"life_recharge": 900}})");

    Settings& settings = start();
    // An older download is in use, but nothing was fetched in this run yet.
    EXPECT_EQ(settings.GetSettings()["game"]["life_recharge"].asInt(), 1500);
    EXPECT_FALSE(settings.HasSettings());

    ASSERT_TRUE(fetched());
    EXPECT_EQ(settings.GetSettingsStamp(), 200);
    EXPECT_EQ(settings.GetSettings()["game"]["life_recharge"].asInt(), 900);
    // The space after the colon is that of the served text. A document written out again in
    // compact form would not match.
    EXPECT_NE(decodedCacheFile("remotesettings.dat").find("\"updatedAt\": 200"), std::string::npos);
}

TEST_F(RemoteSettingsRoadTest, AnOlderFetchedDocumentIsStoredButTheShippedOneStaysWithTheLocalTests)
{
    ship(R"({"updatedAt": 100, "source": "shipped"})");
    putEncoded("remotesettingsid.dat", R"({"group":50})");
    // The local tests are plain JSON here and encoded in the last test, so the service has to read
    // both forms. The range 1 to 100 includes the stored group 50.
    TempFolders::Put(m_folders.Bundle() / "abtest.dat",
                     R"({"tests": [{"fromid": 1, "toid": 100, "settings": {"tested": true}, "experiment": {"id": "e"}}]})");
    // Stamp 50 is below the shipped 100, so the download goes to the caches but does not take
    // over.
    serve(R"({"updatedAt": 50, "source": "fetched"})");

    Settings& settings = start();
    ASSERT_TRUE(fetched());
    EXPECT_EQ(settings.GetSettings()["source"].asString(), "shipped");
    EXPECT_TRUE(settings.GetSettings()["tested"].asBool());
    EXPECT_NE(decodedCacheFile("remotesettings.dat").find("fetched"), std::string::npos);
}

TEST_F(RemoteSettingsRoadTest, RefusedDocumentsLeaveTheSettingsInUse)
{
    ship(R"({"updatedAt": 100, "source": "shipped"})");
    backend::Fault spoiled;
    spoiled.badSignature = true;
    ASSERT_TRUE(backend().addFault(kConfigPath, spoiled));
    // Both outcomes raise the same count, so the waits below end when an answer has been handled,
    // however it was judged.
    struct Answers : SignalListener {
        void Fetched(const std::string&) { ++count; }
        void Failed(int32_t, const std::string&) { ++count; }
        int count = 0;
    } answers;
    // Connected before start(), whose refresh brings the first answer.
    m_appConfig->onFetched.Connect({&answers, &Answers::Fetched});
    m_appConfig->onFetchFailed.Connect({&answers, &Answers::Failed});
    Settings& settings = start();
    ASSERT_TRUE(framesUntil([&] { return answers.count == 1; }));
    EXPECT_FALSE(settings.HasSettings());

    serve("[1, 2, 3]"); // signed, but not a settings document
    settings.Refresh();
    // One answer came from the spoiled signature and one from the array, which makes 2.
    ASSERT_TRUE(framesUntil([&] { return answers.count == 2; }));
    EXPECT_FALSE(settings.HasSettings());
    EXPECT_EQ(settings.GetSettings()["source"].asString(), "shipped");
    // A refused document must not reach the disk either, or a later start could pick it up.
    EXPECT_FALSE(std::filesystem::exists(m_folders.Caches() / "remotesettings.dat"));
}

TEST_F(RemoteSettingsRoadTest, TheForegroundRefreshesOnlyAfterTheInterval)
{
    serve(R"({"updatedAt": 1})");
    Settings& settings = start();
    ASSERT_TRUE(fetched());
    auto* becameActive = Kelvane::Fizzgrove::AppLifecycleEvents::GetInstance()->onBecameActive;
    // Both activations come right after the request made by start(), so the count must stay at 1.
    becameActive->Emit();
    becameActive->Emit();
    EXPECT_EQ(backend().requestCount(kConfigPath), 1);

    // With the last request 901 seconds back, the next activation sends another one, and the count
    // goes from 1 to 2.
    settings.AgeLastRequest(901);
    becameActive->Emit();
    ASSERT_TRUE(framesUntil([&] { return backend().requestCount(kConfigPath) == 2; }));
}

TEST_F(RemoteSettingsRoadTest, TheTestGroupIsDrawnOnceAndKeptAndBadOnesAreDrawnAgain)
{
    // The group file's group, checking its form: compact JSON and a newline.
    const auto groupOnDisk = [&] {
        std::string text = decodedCacheFile("remotesettingsid.dat");
        // Only spaces are trimmed, so the closing newline stays for the comparison below. If the
        // text were all spaces, the search would give npos, and npos + 1 is 0, which erases
        // everything.
        text.erase(text.find_last_not_of(' ') + 1); // the encoding's padding
        Json::Value stored;
        std::string error;
        EXPECT_TRUE(Kelvane::Engine::FileUtils::ParseJson(text.data(), text.size(), false, stored, error));
        // Rebuilding the text from the parsed number pins the exact form: group 7 must be stored
        // as {"group":7} and a newline.
        EXPECT_EQ(text, "{\"group\":" + std::to_string(stored["group"].asInt()) + "}\n");
        return stored["group"].asInt();
    };
    // Each call uses a new Settings object and destroys it, like a separate run of the game, so a
    // group kept from one call to the next has to come from the file.
    const auto initialised = [&] {
        Settings settings;
        settings.Initialise(m_appConfig);
        const int32_t group = settings.GetTestGroup();
        settings.Destroy();
        return group;
    };

    const int32_t drawn = initialised();
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 100);
    EXPECT_EQ(groupOnDisk(), drawn);
    EXPECT_EQ(initialised(), drawn);

    // The bad files are one below the range, one above it, a number written as text, and broken
    // JSON. Each must lead to a new group from 1 to 100 that is written back.
    for (const char* bad : {R"({"group":0})", R"({"group":101})", R"({"group":"7"})", "{oops"}) {
        SCOPED_TRACE(bad);
        putEncoded("remotesettingsid.dat", bad);
        const int32_t redrawn = initialised();
        EXPECT_GE(redrawn, 1);
        EXPECT_LE(redrawn, 100);
        EXPECT_EQ(groupOnDisk(), redrawn);
    }
}

TEST_F(RemoteSettingsRoadTest, LocalTestsApplyByGroupRangeAndTheLaterOneWins)
{
    // The third entry gives its lower bound as text and must be skipped, although 1 to 100 would
    // cover both groups. That is why "z" may never appear.
    TempFolders::Put(m_folders.Bundle() / "abtest.dat", EncryptStringToU32NumbersAndCRCText(R"({"tests": [
        {"fromid": 1, "toid": 50, "settings": {"x": 1}, "experiment": {"id": "a"}},
        {"fromid": 51, "toid": 100, "settings": {"y": 1}, "experiment": {"id": "b"}},
        {"fromid": "1", "toid": 100, "settings": {"z": 1}, "experiment": {"id": "text"}},
        {"fromid": 40, "toid": 60, "settings": {"x": 2}, "experiment": {"id": "c"}}]})"));
    struct Case {
        int group;
        std::vector<std::string> experiments;
        bool y;
    };
    // Group 50 lies in 1 to 50 and 40 to 60, so x is set to 1 and then to 2, and y stays absent.
    // Group 51 lies in 51 to 100 and 40 to 60, so it gets y as well as x = 2. Both bounds are
    // inclusive, and the experiments keep the order of the file.
    for (const Case& testCase : {Case{50, {"a", "c"}, false}, Case{51, {"b", "c"}, true}}) {
        SCOPED_TRACE(testCase.group);
        putEncoded("remotesettingsid.dat", "{\"group\":" + std::to_string(testCase.group) + "}\n");
        Settings settings;
        struct Changes : SignalListener {
            void Changed() { ++count; }
            int count = 0;
        } changes;
        // The listener has to be in place before Initialise, which reports the change while it
        // runs: once in total, though two tests apply.
        settings.onSettingsChanged.Connect({&changes, &Changes::Changed});
        settings.Initialise(m_appConfig);
        EXPECT_EQ(settings.GetTestGroup(), testCase.group);
        EXPECT_EQ(changes.count, 1);
        EXPECT_EQ(settings.GetSettings()["x"].asInt(), 2);
        EXPECT_EQ(settings.GetSettings().isMember("y"), testCase.y);
        EXPECT_FALSE(settings.GetSettings().isMember("z"));
        EXPECT_EQ(settings.GetSampleGroup(), 0);
        std::vector<std::string> experiments;
        for (const ActiveExperiment& experiment : settings.GetActiveExperiments())
            experiments.push_back(experiment.experimentId);
        EXPECT_EQ(experiments, testCase.experiments);
        settings.Destroy();
    }
}
