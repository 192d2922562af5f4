// A "questbook" download from the local backend reloads the three books.
#include "source/Questbook/Questbook.h"

#include "crosslane/Hivelet/HiveletAssetsServiceCpp.h"
#include "crosslane/Hivelet/tests/KitFixture.h"
#include "crosslane/Util/StringProtection.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/device/Device.h"
#include "tarnel/modules/io/AppDataFileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Kelvane::Fizzgrove::Questbook {
namespace {

using Engine::Testing::TempFolders;

// Wraps one quest in a JSON array and encodes it the way the book files are stored.
// EncodedBook("Shipped", 1) encodes [{"Name": "Shipped", "Hash": 1}]. The name goes in unescaped,
// so it must hold no quote or backslash.
std::string EncodedBook(const char* _name, int _hash)
{
    return Crosslane_Legacy::EncryptStringToU32NumbersAndCRCText(std::string(R"([{"Name": ")") + _name +
                                                                 R"(", "Hash": )" + std::to_string(_hash) + "}]");
}

// The kit downloads into the real caches folder, so the test's files live in the real
// Documents and Caches folders under names of their own, removed before and after.
class QuestbookDownload : public KitFixture, public Crosslane_Legacy::SignalListener {
public:
    // Counts a failed download as well as a successful one, so the wait in the test ends either
    // way and the outcome is asserted separately.
    void OnLoaded(bool _success, const std::string&, const Crosslane_Legacy::AssetsService::Files&)
    {
        ++loads;
        lastSuccess = _success;
    }

protected:
    static std::filesystem::path Documents() { return Engine::Platform::File::GetDocumentsPath().CStr(); }
    static std::filesystem::path Caches() { return Engine::Platform::File::GetCachesPath().CStr(); }

    void SetUp() override
    {
        KitFixture::SetUp();
        // Earlier tests of this program point the file layer at temporary folders.
        Engine::Platform::File::SetFolders((Kelvane::Platform::GetDocumentsFolder() + "/").c_str(),
                                           (Kelvane::Platform::GetCachesFolder() + "/").c_str(), "");
        // A run that stopped before its TearDown leaves files behind, which the books would
        // otherwise load.
        RemoveFiles();
    }
    void TearDown() override
    {
        RemoveFiles();
        KitFixture::TearDown();
    }
    // Removing a file that does not exist is no error for std::filesystem::remove, so this also
    // works on a first run. A new file name used by the test must be added here.
    static void RemoveFiles()
    {
        for (const char* shipped : {"test_questbook.enc", "test_questbook_daily.enc", "test_questbook_rewards.enc"})
            std::filesystem::remove(Documents() / shipped);
        for (const char* downloaded : {"test_questbookdlc.enc", "test_questbookdlc_daily.enc"})
            std::filesystem::remove(Caches() / downloaded);
    }

    int loads = 0;
    bool lastSuccess = false;
};

TEST_F(QuestbookDownload, ASuccessfulDownloadReloadsAllThreeBooksFromTheirOwnFiles)
{
    // Starts the backend without assets, so the only books it can serve are the two put below.
    ASSERT_TRUE(backend().clearAssets());
    if (::io::AppDataFileSystem::exists("assets_service"))
        ::io::AppDataFileSystem::remove("assets_service");
    auto* assets = new Crosslane_Legacy::Hivelet::HiveletAssetsServiceCpp;
    ServiceManager::GetInstance()->AddService(assets);
    // The books listen before this test does, so they have reloaded when it hears the end.
    Questbook main(assets, "test_questbook.enc", "test_questbookdlc.enc");
    QuestbookDaily daily(assets, "test_questbook_daily.enc", "test_questbookdlc_daily.enc");
    QuestbookDailyRewards rewards(assets, "test_questbook_rewards.enc", "test_questbookdlc_rewards.enc");
    assets->m_assetsLoaded.Connect({this, &QuestbookDownload::OnLoaded});
    // The shipped files are written after the books are constructed but before Load, which is what
    // reads them.
    TempFolders::Put(Documents() / "test_questbook.enc", EncodedBook("Shipped", 1));
    TempFolders::Put(Documents() / "test_questbook_daily.enc", EncodedBook("ShippedDaily", 2));
    TempFolders::Put(Documents() / "test_questbook_rewards.enc", EncodedBook("ShippedRewards", 3));
    // The casts give the braced list a single element type, Questbook*.
    for (Questbook* book : {&main, static_cast<Questbook*>(&daily), static_cast<Questbook*>(&rewards)})
        book->Load();
    // Proves the shipped copy was in memory first, so that its absence later shows a real reload.
    ASSERT_NE(main.FindQuest("Shipped"), nullptr);

    // The rewards book's download name is left out on purpose, which makes that book the control
    // case.
    for (const char* name : {"test_questbookdlc.enc", "test_questbookdlc_daily.enc"})
        ASSERT_TRUE(assets->RegisterAsset("questbook", name, std::string("cache://") + name));
    ASSERT_TRUE(backend().putAsset("test_questbookdlc.enc", EncodedBook("Downloaded", 11)));
    ASSERT_TRUE(backend().putAsset("test_questbookdlc_daily.enc", EncodedBook("DownloadedDaily", 12)));
    installNewPlayer();
    assets->Initialise();
    ASSERT_TRUE(assets->RequestAssets("questbook", {"test_questbookdlc.enc", "test_questbookdlc_daily.enc"}, true));
    // Runs frames until OnLoaded has been called once, whatever the result.
    ASSERT_TRUE(framesUntil([&] { return loads > 0; }));
    ASSERT_TRUE(lastSuccess);

    // The new quest is present and the shipped one gone, so a reload replaces the quests and does
    // not merge them.
    EXPECT_NE(main.FindQuest("Downloaded"), nullptr);
    EXPECT_EQ(main.FindQuest("Shipped"), nullptr);
    EXPECT_NE(daily.FindQuestByHash(12), nullptr);
    // With no downloaded copy of its own, this book must still hold its shipped quest after the
    // others have changed.
    EXPECT_NE(rewards.FindQuest("ShippedRewards"), nullptr) << "no download is registered for the rewards book";
}

} // namespace
} // namespace Kelvane::Fizzgrove::Questbook
