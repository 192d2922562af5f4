/*
 * Tests a JSON registry kept in an encrypted file, where creating a RegistryAccessor loads the
 * file and destroying it writes the file back. That is why accessors sit in inner blocks and the
 * file is inspected after the block closes. The fixture gives each test a fresh folder and a known
 * key; writeText plants an encrypted file, fileText decrypts the current one, and errors picks the
 * registry's messages out of a captured log. The registry, its key and the app-data path belong to
 * the whole process, not to one accessor.
 */
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/io/tests/TempFolder.h"
#include "tarnel/modules/lang/tests/CapturingLog.h"
#include "tarnel/modules/util/AesCipher.h"
#include "tarnel/modules/util/RegistryAccessor.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using util::JSON;
using util::RegistryAccessor;

// 32 bytes make a 256-bit AES key. The registry and writeText must use the same one, or neither
// could read the other's file.
const std::vector<uint8_t> kTestKey(32, 0x21);

class RegistryTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so m_previousAppData has already saved the
    // old path when it is replaced here.
    RegistryTest()
    {
        io::setAppDataPath(m_folder.path());
        RegistryAccessor::setFileKey(kTestKey);
    }
    ~RegistryTest() override { io::setAppDataPath(m_previousAppData); }

    const std::string m_previousAppData = io::getAppDataPathCopy();
    std::string filePath() const { return m_folder / "tarnel.registry"; }

    void writeFile(const std::string& _bytes) const { TempFolder::writeFile(filePath(), _bytes); }

    void writeText(const std::string& _text) const
    {
        // Same key and padding mode as the registry expects, so an accessor takes the result for a
        // file of its own.
        std::vector<uint8_t> sealed;
        util::AesCipher(kTestKey, util::AesCipher::KEY_LENGTH_BITS_FROM_KEY, util::AesCipher::PAD_MODE_ISO10126)
            .encrypt(std::vector<uint8_t>(_text.begin(), _text.end()), sealed);
        writeFile(std::string(sealed.begin(), sealed.end()));
    }

    std::string fileText() const
    {
        std::string bytes = TempFolder::readFile(filePath());
        return RegistryAccessor::decrypt(std::vector<uint8_t>(bytes.begin(), bytes.end())).toString(0);
    }

    // The registry's own records: level ERROR with an empty tag.
    static std::vector<std::string> errors(CapturingLog& _log)
    {
        std::vector<std::string> messages;
        for (const lang::log::Record& record : _log.records()) {
            if (!record.tag.empty())
                continue;
            // An untagged record of another level fails the test but is still collected, so the
            // caller's count stays true.
            EXPECT_EQ(record.level, lang::log::Error);
            messages.push_back(record.message);
        }
        return messages;
    }

    TempFolder m_folder;
};

TEST_F(RegistryTest, FirstStartLogsTheMissingFileAndCreatesIt)
{
    // The capture has to exist before the accessor, because loading logs from the accessor's
    // constructor.
    CapturingLog log;
    {
        RegistryAccessor accessor;
        EXPECT_EQ(RegistryAccessor::getRegistry().getType(), JSON::Object);
        EXPECT_TRUE(RegistryAccessor::getRegistry().asObject().empty());
    }
    auto messages = errors(log);
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // rest of the message open.
    EXPECT_EQ(messages[0].rfind("Registry load failed because the file seems to be corrupted: Failed to open", 0), 0u);
    EXPECT_EQ(log.records().back().function, std::string("readRegistryFromFile"));
    // The accessor's end writes the registry even though nothing was changed in it.
    EXPECT_EQ(fileText(), "{}");
}

TEST_F(RegistryTest, ValuesRoundTripThroughTheFile)
{
    {
        RegistryAccessor accessor;
        JSON& registry = RegistryAccessor::getRegistry();
        registry["id"]["accountUUID"] = JSON("A-1");
        registry["cloud"]["flag"] = JSON(true);
    }
    // AES works on blocks of 16 bytes, so a padded file is a multiple of that.
    EXPECT_EQ(TempFolder::readFile(filePath()).size() % 16, 0u);
    EXPECT_FALSE(io::BasicFileSystem::exists(filePath() + ".tmp"));
    // Capturing starts only now, since the first accessor has logged the missing file.
    CapturingLog log;
    RegistryAccessor accessor;
    EXPECT_EQ(RegistryAccessor::getRegistry().toString(0), "{\"cloud\":{\"flag\":true},\"id\":{\"accountUUID\":\"A-1\"}}");
    EXPECT_TRUE(log.records().empty());
}

TEST_F(RegistryTest, NestedAccessorsReadOnceAndWriteAtEveryEnd)
{
    writeText("{\"old\":1}");
    {
        RegistryAccessor outer;
        RegistryAccessor::getRegistry()["outer"] = JSON("o");
        // Replaces the file underneath the living outer accessor. If the inner one read it again,
        // "changed" would appear and the unsaved "outer" would be lost.
        writeText("{\"changed\":1}");
        {
            RegistryAccessor inner;
            EXPECT_FALSE(RegistryAccessor::getRegistry().hasKey("changed"));
            RegistryAccessor::getRegistry()["inner"] = JSON("i");
        }
        // The inner end writes the shared registry, including the outer accessor's member, over
        // the planted file.
        EXPECT_EQ(fileText(), "{\"inner\":\"i\",\"old\":1,\"outer\":\"o\"}");
        RegistryAccessor::getRegistry().erase("old");
    }
    EXPECT_EQ(fileText(), "{\"inner\":\"i\",\"outer\":\"o\"}");
}

TEST_F(RegistryTest, DamagedFilesReadAsEmptyAndAreRewritten)
{
    std::vector<uint8_t> good;
    // 100 bytes of text are padded to 112. The first 50 of those are no multiple of 16, and
    // neither are the 17 bytes of the first case, so both fail in decryption.
    util::AesCipher(kTestKey, util::AesCipher::KEY_LENGTH_BITS_FROM_KEY, util::AesCipher::PAD_MODE_ISO10126)
        .encrypt(std::vector<uint8_t>(100, ' '), good);
    struct Case {
        const char* what;
        std::string bytes;
        JSON::Type loaded;
        // A null pointer means that the load must log nothing, as for the empty file.
        const char* message;
    };
    const Case cases[] = {
        {"17 bytes", std::string(17, 'x'), JSON::Null, "Decrypting Registry failed (file or data corrupted?)"},
        {"truncated", std::string(good.begin(), good.begin() + 50), JSON::Null,
         "Decrypting Registry failed (file or data corrupted?)"},
        {"empty", "", JSON::Null, nullptr},
    };
    for (const Case& c : cases) {
        writeFile(c.bytes);
        CapturingLog log;
        {
            RegistryAccessor accessor;
            EXPECT_EQ(RegistryAccessor::getRegistry().getType(), c.loaded) << c.what;
            // The Null left by the failed load becomes an Object here, so the damaged file is
            // replaced by a readable one.
            RegistryAccessor::getRegistry()["kept"] = JSON(c.what);
        }
        auto messages = errors(log);
        if (c.message != nullptr)
            EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.what;
        else
            EXPECT_TRUE(messages.empty()) << c.what;
        EXPECT_EQ(fileText(), std::string("{\"kept\":\"") + c.what + "\"}");
    }
}

TEST_F(RegistryTest, CipherTextThatIsNotJsonLoadsAnEmptyObject)
{
    const char* texts[] = {"not json", "{\"a\":", "\xff\xfe"};
    for (const char* text : texts) {
        // The text is encrypted properly, so decryption succeeds and only the JSON parser fails.
        // That gives an empty Object, where a failed decryption gives Null.
        writeText(text);
        CapturingLog log;
        {
            RegistryAccessor accessor;
            EXPECT_EQ(RegistryAccessor::getRegistry().toString(0), "{}") << text;
        }
        auto messages = errors(log);
        ASSERT_EQ(messages.size(), 1u) << text;
        EXPECT_EQ(messages[0].rfind("Registry load failed because the file seems to be corrupted: ", 0), 0u);
        EXPECT_EQ(fileText(), "{}");
    }
}

TEST_F(RegistryTest, NullRegistryIsWrittenAsNullAndReadsBackCleanly)
{
    // Fails to decrypt and leaves the registry Null; the accessor then writes that Null, which is
    // valid JSON and loads without a message.
    writeFile(std::string(17, 'x'));
    { RegistryAccessor accessor; }
    EXPECT_EQ(fileText(), "null");
    CapturingLog log;
    {
        RegistryAccessor accessor;
        EXPECT_EQ(RegistryAccessor::getRegistry().getType(), JSON::Null);
    }
    EXPECT_TRUE(log.records().empty());
}

TEST_F(RegistryTest, SixteenByteTextTakesAWholePaddingBlock)
{
    {
        RegistryAccessor accessor;
        // The text {"abcdefghij":1} is exactly 16 bytes long. Padding is added even then, so the
        // file has 16 + 16 = 32 bytes.
        RegistryAccessor::getRegistry()["abcdefghij"] = JSON(util::detail::json_number::fromInteger(1));
    }
    EXPECT_EQ(fileText(), "{\"abcdefghij\":1}");
    EXPECT_EQ(TempFolder::readFile(filePath()).size(), 32u);
}

TEST_F(RegistryTest, UnwritableFolderKeepsTheOldFileAndLogs)
{
    writeText("{\"old\":1}");
    // A directory under the temporary name makes opening that name for writing fail, even for a
    // user whom folder permissions don't stop.
    ASSERT_EQ(mkdir((m_folder / "tarnel.registry.tmp").c_str(), 0700), 0);
    CapturingLog log;
    {
        RegistryAccessor accessor;
        RegistryAccessor::getRegistry()["new"] = JSON(2);
    }
    auto messages = errors(log);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Registry flush to the file system failed: Failed to open", 0), 0u);
    EXPECT_EQ(fileText(), "{\"old\":1}");
}

TEST_F(RegistryTest, FileThatExistsButCannotBeOpenedIsLeftInPlace)
{
    // A socket at the file's path exists but refuses to be opened as a file.
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy adds no terminator; the zeroed address and the one byte held back supply it.
    filePath().copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    CapturingLog log;
    {
        RegistryAccessor accessor;
        RegistryAccessor::getRegistry()["new"] = JSON(2);
    }
    // Closing a bound socket doesn't remove its entry from the file system, so the stat below
    // still finds it unless the registry replaced it.
    close(listener);
    struct stat record {};
    ASSERT_EQ(stat(filePath().c_str(), &record), 0);
    EXPECT_TRUE(S_ISSOCK(record.st_mode));
    auto messages = errors(log);
    // One message comes from the failed load, the other from the write that was skipped at the
    // accessor's end.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], "Registry file could not be read; it is left unchanged");
}

TEST_F(RegistryTest, FileIsForItsOwnerOnly)
{
    // Neither a permissive umask nor a temporary file left from before widens it.
    TempFolder::writeFile(filePath() + ".tmp", "");
    // chmod ignores the umask, so the leftover file really has the wide mode.
    ASSERT_EQ(chmod((filePath() + ".tmp").c_str(), 0666), 0);
    const mode_t saved = umask(0);
    { RegistryAccessor accessor; }
    // The umask holds for the whole process, so it is restored before an ASSERT can leave the test
    // early.
    umask(saved);
    struct stat record {};
    ASSERT_EQ(stat(filePath().c_str(), &record), 0);
    EXPECT_EQ(record.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, WritesWhileTheFileCannotBeReadLastForTheProcess)
{
    ASSERT_EQ(mkdir(filePath().c_str(), 0700), 0);
    CapturingLog log;
    {
        RegistryAccessor accessor;
        RegistryAccessor::getRegistry()["tarnel"]["installationID"] = JSON("kept");
    }
    {
        RegistryAccessor accessor;
        // Nothing reached the disk, as a directory stands in the file's place, so this value can
        // only come from memory.
        EXPECT_EQ(RegistryAccessor::getRegistry()["tarnel"].getString("installationID"), "kept");
    }
    EXPECT_TRUE(io::BasicFileSystem::isDirectory(filePath()));

    // Once the file reads again it is the source of truth.
    ASSERT_EQ(rmdir(filePath().c_str()), 0);
    writeText("{\"tarnel\":{\"installationID\":\"stored\"}}");
    // This load succeeds, and "stored" from the file replaces the "kept" held in memory.
    RegistryAccessor accessor;
    EXPECT_EQ(RegistryAccessor::getRegistry()["tarnel"].getString("installationID"), "stored");
}

// A process that never chose an app-data folder keeps its registry with the player's documents,
// not in the folder it was started from. In a fresh process, where no folder was chosen yet.
TEST(RegistryDefaultFolder, IsThePlayersDocumentsNotTheWorkingDirectory)
{
    // This style runs the test binary anew for the child, so no app-data folder or registry from
    // earlier tests is carried into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto keptWithDocuments = [] {
        TempFolder started;
        TempFolder home;
        if (chdir(started.path().c_str()) != 0)
            return false;
        // With both variables unset, the expected folder follows from HOME alone.
        unsetenv("KELVANE_DOCUMENTS_DIR");
        unsetenv("XDG_DATA_HOME");
        setenv("HOME", home.path().c_str(), 1);
        RegistryAccessor::setFileKey(kTestKey);
        {
            RegistryAccessor accessor;
            RegistryAccessor::getRegistry()["id"] = JSON("A-1");
        }
        // Checked after the accessor's block, since the file is written only at its end.
        return io::BasicFileSystem::exists(home / ".local/share/kelvane/tarnel.registry")
            && !io::BasicFileSystem::exists(started / "tarnel.registry");
    };
    // The lambda has returned, and its folders are destroyed, before std::exit runs; exit itself
    // would not unwind the stack.
    EXPECT_EXIT(std::exit(keptWithDocuments() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
