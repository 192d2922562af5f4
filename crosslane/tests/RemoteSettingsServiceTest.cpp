/*
 * Tests how RemoteSettingsService picks between a shipped and a downloaded JSON document, merges
 * A/B fragments and copes with missing or damaged input. Each test writes real files into
 * temporary bundle and caches folders, then calls Make(), whose constructor call already loads
 * them. Files must therefore be in place before Make(). The change signal is connected after that
 * first load, so a test that wants to observe signals or criteria calls Load() a second time.
 */
#include "crosslane/RemoteSettingsService.h"
#include "crosslane/Util/StringProtection.h"
#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Kelvane::Crosslane_Legacy;
using Kelvane::Engine::Testing::TempFolders;

namespace {

const char* const kDefault = "remoteSettings.default";
const char* const kDownloaded = "remotesettings.dat";

class RemoteSettingsServiceTest : public testing::Test, public SignalListener {
protected:
    // The shipped document goes to the bundle, the downloaded one to the caches.
    void Ship(const std::string& _text) { TempFolders::Put(m_folders.Bundle() / kDefault, _text); }
    // Passing false writes the text as it stands, which serves plain JSON as well as text that was
    // encoded beforehand.
    void Download(const std::string& _text, bool _encoded = true)
    {
        TempFolders::Put(m_folders.Caches() / kDownloaded,
                         _encoded ? EncryptStringToU32NumbersAndCRCText(_text) : _text);
    }

    // emplace destroys the service of an earlier call first, so loops may call this once per case,
    // but a reference returned earlier is then dangling.
    RemoteSettingsService& Make()
    {
        m_service.emplace(kDefault, kDownloaded);
        m_service->onSettingsChanged.Connect({this, &RemoteSettingsServiceTest::Changed});
        return *m_service;
    }
    void Changed() { ++m_changes; }

    TempFolders m_folders;
    // Optional so that construction can wait until the test has written its files. Declared after
    // m_folders, so the service is destroyed while the folders still exist.
    std::optional<RemoteSettingsService> m_service;
    int m_changes = 0;
};

// One row of the selection table. An empty optional leaves that file unwritten, and encoded
// concerns the download only.
struct Choice {
    const char* name;
    std::optional<std::string> shipped;
    std::optional<std::string> downloaded;
    bool encoded;
    const char* expectedSource;
    int64_t expectedStamp;
    int32_t expectedGroup;
};

// A document naming where it came from, with an A/B block of sample group 7.
std::string Document(const char* _source, std::optional<int> _updatedAt)
{
    // Document("shipped", 100) gives
    // {"source":"shipped","__system":{"abJson":{"sampleGroup":7}},"updatedAt":100}. Without a
    // stamp the member is left out altogether, and the service reports 0.
    std::string text = std::string(R"({"source":")") + _source + R"(","__system":{"abJson":{"sampleGroup":7}})";
    if (_updatedAt)
        text += R"(,"updatedAt":)" + std::to_string(*_updatedAt);
    return text + "}";
}

} // namespace

TEST_F(RemoteSettingsServiceTest, TheNewerDocumentWinsAndTiesGoToTheDownload)
{
    std::string tampered = EncryptStringToU32NumbersAndCRCText(Document("downloaded", 500));
    // Picks a digit that differs from the present character, so the text really changes and its
    // check number no longer fits.
    tampered[5] = tampered[5] == '1' ? '2' : '1';
    // Both documents carry sample group 7, yet rows won by the shipped one expect 0: the A/B block
    // counts only in a download. The tampered row passes false because its text is already
    // encoded.
    const Choice choices[] = {
        {"shipped only", Document("shipped", 100), std::nullopt, true, "shipped", 100, 0},
        {"equal stamps", Document("shipped", 100), Document("downloaded", 100), true, "downloaded", 100, 7},
        {"newer shipped", Document("shipped", 200), Document("downloaded", 100), true, "shipped", 200, 0},
        {"neither stamped", Document("shipped", std::nullopt), Document("downloaded", std::nullopt), true, "downloaded",
         0, 7},
        {"plain download", Document("shipped", 100), Document("downloaded", 150), false, "downloaded", 150, 7},
        {"check number broken", Document("shipped", 100), tampered, false, "shipped", 100, 0},
        {"download not JSON", Document("shipped", 100), std::string("{oops"), false, "shipped", 100, 0},
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.name);
        // Clears the previous row's download, which would otherwise compete in rows that have
        // none. The shipped file needs no such step, as each row overwrites it.
        std::filesystem::remove_all(m_folders.Caches());
        if (choice.shipped)
            Ship(*choice.shipped);
        if (choice.downloaded)
            Download(*choice.downloaded, choice.encoded);
        m_changes = 0;
        RemoteSettingsService& service = Make();
        EXPECT_EQ(service.GetSettings()["source"].asString(), choice.expectedSource);
        EXPECT_EQ(service.GetSettingsStamp(), choice.expectedStamp);
        EXPECT_EQ(service.GetSampleGroup(), choice.expectedGroup);
        // HasSettings follows the stamp, not the content: the unstamped pair still yields
        // "downloaded" as source but counts as having no settings.
        EXPECT_EQ(service.HasSettings(), choice.expectedStamp > 0);
        // onSettingsChanged is connected after the constructor's load: load again.
        service.Load();
        // Group 7 marks the rows where the download won. Only those signal a change on reload;
        // falling back to the shipped document signals nothing.
        EXPECT_EQ(m_changes, choice.expectedGroup == 7 ? 1 : 0);
    }
}

TEST_F(RemoteSettingsServiceTest, FragmentsMergeInOrderAndConditionalOnesNeedAListener)
{
    // The fragments apply in list order over the base: life_recharge goes from 1800 to 900 to 600,
    // while shop is merged member by member and keeps layout beside the new sale.
    Download(R"({"updatedAt": 5, "game": {"life_recharge": 1800, "shop": {"layout": "a"}},
                 "__system": {"abJson": {"sampleGroup": 42,
                   "activeExperiments": [{"id": "e1", "name": "prices", "flavour": {"id": "f2", "name": "cheap"}}],
                   "settingsList": [{"game": {"life_recharge": 900, "shop": {"sale": true}}},
                                    {"game": {"life_recharge": 600}},
                                    {"@criteria": {"level": 10}, "game": {"bonus": 1}}]}}})");
    RemoteSettingsService& service = Make();
    const Json::Value& game = service.GetSettings()["game"];
    EXPECT_EQ(game["life_recharge"].asInt(), 600);
    EXPECT_EQ(game["shop"]["layout"].asString(), "a");
    EXPECT_TRUE(game["shop"]["sale"].asBool());
    // Nothing is connected to onCriteria yet, so the fragment with "@criteria" stays out.
    EXPECT_FALSE(game.isMember("bonus"));
    EXPECT_EQ(service.GetSampleGroup(), 42);
    ASSERT_EQ(service.GetActiveExperiments().size(), 1u);
    EXPECT_EQ(service.GetActiveExperiments()[0].experimentName, "prices");
    EXPECT_EQ(service.GetActiveExperiments()[0].flavourName, "cheap");

    // A listener that accepts the criteria lets the fragment in, without its "@criteria".
    struct Accepting : SignalListener {
        void Decide(const Json::Value& _criteria, bool& _applies)
        {
            seen = _criteria;
            _applies = true;
        }
        Json::Value seen;
    } accepting;
    service.onCriteria.Connect({&accepting, &Accepting::Decide});
    service.Load();
    EXPECT_EQ(accepting.seen["level"].asInt(), 10);
    EXPECT_EQ(service.GetSettings()["game"]["bonus"].asInt(), 1);
    EXPECT_FALSE(service.GetSettings().isMember("@criteria"));
}

TEST_F(RemoteSettingsServiceTest, MissingMembersReadAsNullForTheCallersDefault)
{
    Ship(R"({"updatedAt": 1})");
    RemoteSettingsService& service = Make();
    EXPECT_TRUE(service.GetSettings()["game"]["life_recharge"].isNull());
    // JsonCpp's non-const operator[] inserts a null member for an unknown key. This makes sure
    // that the read above left the settings unchanged.
    EXPECT_FALSE(service.GetSettings().isMember("game"));
}

TEST_F(RemoteSettingsServiceTest, ADamagedShippedDocumentIsLoggedAndLeavesTheCallersDefaults)
{
    // The first text breaks off and cannot be parsed; the second is valid JSON with an array as
    // its root. Both must end in the same message.
    for (const std::string& text : {std::string("{\"updatedAt\": 5,"), std::string("[1, 2]")}) {
        Ship(text);
        // Capture has to begin before Make(), since the constructor's load writes the message.
        testing::internal::CaptureStderr();
        RemoteSettingsService& service = Make();
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find("ERROR: remoteSettings.default: not a JSON object"), std::string::npos) << logged;
        EXPECT_FALSE(service.HasSettings());
        EXPECT_TRUE(service.GetSettings()["toggles"].isNull());
    }
}
