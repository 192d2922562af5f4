// The quest books' files: the downloaded copy against the shipped one, damaged files,
// the document's shape and the reload on a finished download.
#include "source/Questbook/Questbook.h"

#include "crosslane/Util/StringProtection.h"
#include "engine/Application/Application.h"
#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Questbook {
namespace {

using Engine::Testing::TempFolders;

// The component lookup needs an application but no window, so none is created.
struct BookApplication : Engine::Application {
    BookApplication() : Application("quest book test") {}
    Engine::Window* CreateWindow() override { return nullptr; }
};

std::string Encode(const std::string& _json)
{
    return Crosslane_Legacy::EncryptStringToU32NumbersAndCRCText(_json);
}

// A document of quests named after their hashes.
std::string Book(const std::vector<int>& _hashes)
{
    // A comma is added once the text is longer than the opening bracket. {7, 8} gives [{"Name":
    // "Q7", "Hash": 7},{"Name": "Q8", "Hash": 8}], and an empty list gives [].
    std::string json = "[";
    for (int hash : _hashes)
        json += (json.size() > 1 ? "," : "") + std::string(R"({"Name": "Q)") + std::to_string(hash) +
                R"(", "Hash": )" + std::to_string(hash) + "}";
    return json + "]";
}

// Returns the hashes in the container's own order. The tests compare them with ascending lists, so
// they depend on that order too.
std::vector<uint32_t> Hashes(const Questbook& _book)
{
    std::vector<uint32_t> hashes;
    for (const auto& [hash, quest] : _book.GetQuestsByHash())
        hashes.push_back(hash);
    return hashes;
}

// Members are built in order of declaration, so the temporary folders exist before the book and
// outlive it. The book has no assets service; tests call OnAssetsFetched by hand.
struct QuestbookFiles : ::testing::Test {
    void Ship(const std::string& _bytes) { TempFolders::Put(folders.Bundle() / "questbook.enc", _bytes); }
    void Download(const std::string& _bytes) { TempFolders::Put(folders.Caches() / "questbookdlc.enc", _bytes); }

    TempFolders folders;
    Questbook book{nullptr, "questbook.enc", "questbookdlc.enc"};
};

TEST_F(QuestbookFiles, TheDownloadedCopyWinsUnlessItDoesNotDecode)
{
    const std::string shipped = Encode(Book({1, 2}));
    std::string badCheck = Encode(Book({7}));
    // Swaps the last character for a digit that surely differs: '1' becomes '2', anything else
    // becomes '1'. The length stays the same, so this row tests the check and not the grouping.
    badCheck[badCheck.size() - 1] = badCheck.back() == '1' ? '2' : '1';
    struct Case {
        const char* what;
        const char* download; // null: none
        std::string bytes;
        std::vector<uint32_t> hashes;
    };
    // Falling back depends on decoding, not on content. The bad length and the failed check do not
    // decode, so the shipped {1, 2} is loaded; the last two rows decode, so the download is chosen
    // and yields no quests.
    const Case cases[] = {
        {"a valid download", "", Encode(Book({7, 8})), {7, 8}},
        {"no download", nullptr, "", {1, 2}},
        {"a length that is not whole groups", "", Encode(Book({7})) + "123", {1, 2}},
        {"a failed check", "", badCheck, {1, 2}},
        {"a download that decodes to no JSON", "", Encode("[{\"Name\": "), {}},
        {"a document that is an object", "", Encode(R"({"Name": "Q7", "Hash": 7})"), {}},
    };
    Ship(shipped);
    for (const Case& c : cases) {
        // Without this the "no download" row would read the file of the row before it.
        std::filesystem::remove(folders.Caches() / "questbookdlc.enc");
        if (c.download)
            Download(c.bytes);
        // A book that already holds quests keeps them when a document does not parse, so each row
        // needs a new one to show an empty result.
        Questbook fresh(nullptr, "questbook.enc", "questbookdlc.enc");
        fresh.Load();
        EXPECT_EQ(Hashes(fresh), c.hashes) << c.what;
    }
}

TEST_F(QuestbookFiles, ARepeatedNameOrHashKeepsTheFirstQuestOnly)
{
    // The second quest repeats the name A and the third repeats hash 1, so both are dropped whole
    // and A/1 and C/3 remain.
    Ship(Encode(R"([{"Name": "A", "Hash": 1, "Title": "first"}, {"Name": "A", "Hash": 2},
                    {"Name": "B", "Hash": 1}, {"Name": "C", "Hash": 3}])"));
    book.Load();
    EXPECT_EQ(book.GetQuestsByName().size(), 2u);
    EXPECT_EQ(Hashes(book), (std::vector<uint32_t>{1, 3}));
    // Both lookups lead to the same quest object, not to two copies.
    EXPECT_EQ(book.FindQuest("A"), book.FindQuestByHash(1));
    EXPECT_EQ(book.FindQuest("A")->GetTitle(), "first");
    EXPECT_EQ(book.FindQuest("B"), nullptr);
}

TEST_F(QuestbookFiles, OnlyASuccessfulQuestbookDownloadReloadsAndAnUnreadableOneKeepsTheBook)
{
    Ship(Encode(Book({1})));
    book.Load();
    // The new file is in place before the signals that must be ignored, so a wrong reload would
    // show up as {5, 6}.
    Download(Encode(Book({5, 6})));
    // One failed download with the right key, then successes whose key differs by case, by an
    // extra character or altogether.
    for (const auto& [success, key] : std::vector<std::pair<bool, std::string>>{
             {false, "questbook"}, {true, "Questbook"}, {true, "questbook2"}, {true, "dlc"}}) {
        book.OnAssetsFetched(success, key, {});
        EXPECT_EQ(Hashes(book), (std::vector<uint32_t>{1})) << success << " " << key;
    }
    book.OnAssetsFetched(true, "questbook", {});
    EXPECT_EQ(Hashes(book), (std::vector<uint32_t>{5, 6}));
    // A new download that decodes but does not parse leaves the quests as they were.
    Download(Encode("not json"));
    book.OnAssetsFetched(true, "questbook", {});
    // The shipped {1} is not used here either, because the download did decode.
    EXPECT_EQ(Hashes(book), (std::vector<uint32_t>{5, 6}));
}

TEST(QuestbookComponents, TheMainBookIsFoundAsQuestbookBeforeTheDailyBooks)
{
    BookApplication application;
    auto* main = new Questbook();
    auto* daily = new QuestbookDaily();
    auto* rewards = new QuestbookDailyRewards();
    // The other two are Questbooks as well, so a lookup by the base type has three candidates; the
    // main book is added first and must be the one returned.
    for (Questbook* book : {main, static_cast<Questbook*>(daily), static_cast<Questbook*>(rewards)})
        application.AddComponent(book);
    EXPECT_EQ(application.GetComponent<Questbook>(), main);
    EXPECT_EQ(Questbook::FindMain(), main);
    EXPECT_EQ(application.GetComponent<QuestbookDaily>(), daily);
    EXPECT_EQ(application.GetComponent<QuestbookDailyRewards>(), rewards);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Questbook
