/*
 * Tests the encrypted text file behind LocalStorage: its padding, the choice of key, and what
 * happens when reading or writing fails. The fixture sets a known key before a test and deletes
 * the file after it. Its save and load helpers build a new LocalStorage per call, so a loaded text
 * comes from the file and not from an object's memory. The key is shared by the whole process, so
 * a test that changes it relies on the next SetUp to put it back.
 */
#include "tarnel/modules/io/source/std/AppDataOutputStream.h"
#include "tarnel/modules/util/AesCipher.h"
#include "zcs/core/Exception.h"
#include "zcs/core/tests/CloudTestSupport.h"
#include "zcs/session/LocalStorage.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using zcs::LocalStorage;

// The key these tests use, so they can decipher the files themselves.
const std::vector<uint8_t> kKey(32, 0x5C);

class LocalStorageTest : public testing::Test {
protected:
    void SetUp() override { LocalStorage::setKey(kKey); }
    void TearDown() override
    {
        // The temporary file goes too, since the crash test ends a process before the rename.
        // Unlinking a name that does not exist just fails.
        for (const char* name : {"cache", "cache.tmp"})
            unlink(path(name).c_str());
    }

    static std::string path(const std::string& _name) { return CloudTestEnvironment::get().folder() / _name; }
    static std::string file() { return TempFolder::readFile(path("cache")); }
    static bool exists() { return access(path("cache").c_str(), F_OK) == 0; }
    static void save(const std::string& _text)
    {
        LocalStorage storage("cache");
        storage.setData(_text);
    }
    static std::string load() { return LocalStorage("cache").getData(); }
};

TEST_F(LocalStorageTest, FilesArePaddedToWholeBlocksWithTheCountLast)
{
    // Padding adds 1 to 16 bytes, the last being their count: 15 characters need one byte, while
    // 16 need a whole further block. Empty text is the exception and gives an empty file.
    const struct {
        std::size_t length;
        std::size_t fileSize;
    } cases[] = {{0, 0}, {1, 16}, {5, 16}, {15, 16}, {16, 32}, {17, 32}, {100, 112}};
    for (const auto& entry : cases) {
        const std::string text(entry.length, 'x');
        save(text);
        const std::string bytes = file();
        ASSERT_EQ(bytes.size(), entry.fileSize) << entry.length;
        EXPECT_EQ(load(), text);
        std::vector<uint8_t> plain;
        // Deciphered without pad handling, so the pad bytes stay visible to the checks below.
        ASSERT_TRUE(util::AesCipher(kKey, util::AesCipher::KEY_LENGTH_BITS_256, util::AesCipher::PAD_MODE_NOPAD)
                        .decrypt(std::vector<uint8_t>(bytes.begin(), bytes.end()), plain));
        if (entry.length == 0)
            continue;
        EXPECT_EQ(std::string(plain.begin(), plain.begin() + entry.length), text);
        EXPECT_EQ(plain.back(), entry.fileSize - entry.length) << entry.length;
        // Checks the pad bytes before the count: for 5 characters these are bytes 5 to 14, and
        // byte 15 holds 11. With 15 characters the loop does not run.
        for (std::size_t i = entry.length; i + 1 < plain.size(); ++i)
            EXPECT_LE(plain[i], 254);
    }
}

TEST_F(LocalStorageTest, PadBytesAreRandomButTheCountIsNot)
{
    // Sixteen characters bring fifteen random pad bytes, so two saves of the same text practically
    // cannot match. It also shows that saving an unchanged text writes the file again.
    const std::string sixteen(16, 'a');
    save(sixteen);
    const std::string first = file();
    save(sixteen);
    const std::string second = file();
    EXPECT_NE(first, second);
    EXPECT_EQ(load(), sixteen);

    const std::string fifteen(15, 'b'); // one pad byte: the count alone
    save(fifteen);
    const std::string third = file();
    save(fifteen);
    EXPECT_EQ(file(), third);
    EXPECT_EQ(load(), fifteen);
}

TEST_F(LocalStorageTest, AMissingFileIsEmptyAndOnlyAChangeWritesIt)
{
    // Loading must not create the file, whereas saving even an empty text does.
    EXPECT_EQ(load(), "");
    EXPECT_FALSE(exists());
    save("");
    EXPECT_TRUE(exists());
    EXPECT_EQ(file(), "");
    EXPECT_EQ(load(), "");
    save("{\"scores\":[]}");
    struct stat status {};
    ASSERT_EQ(stat(path("cache").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(LocalStorageTest, FilesThatDoNotDecipherReadAsEmptyUntilTheNextSave)
{
    // None of these sizes, 17, 15 and 1, is a multiple of the 16-byte block.
    const std::string wrongSizes[] = {std::string(17, 'z'), std::string(15, 'z'), "x"};
    for (const std::string& bytes : wrongSizes) {
        TempFolder::writeFile(path("cache"), bytes);
        EXPECT_EQ(load(), "") << bytes.size();
    }
    // Written under another key: its count byte is garbage, or its text is.
    save("written under the test key");
    std::vector<uint8_t> otherKey(32, 0x11);
    LocalStorage::setKey(otherKey);
    EXPECT_NE(load(), "written under the test key");
    save("then replaced");
    EXPECT_EQ(load(), "then replaced");
}

TEST_F(LocalStorageTest, WithoutAHostKeyTheSettingOrElseTheDefaultKeyIsUsed)
{
    // Sixty-four 'A' digits are hex for thirty-two 0xAA bytes, so loading with this as the host
    // key proves that the save used the setting.
    const std::vector<uint8_t> settingKey(32, 0xAA);
    // One digit too many, the right length with letters that are not hex, and plain text.
    const std::string cases[] = {std::string(64, 'a') + "b", std::string(62, 'a') + "zz", "secret"};
    LocalStorage::setKey({});
    ::setenv("KELVANE_CACHE_KEY", std::string(64, 'A').c_str(), 1);
    save("under the setting");
    LocalStorage::setKey(settingKey);
    EXPECT_EQ(load(), "under the setting");

    // A malformed setting is reported without its value and the default key used.
    LocalStorage::setKey({});
    for (const std::string& malformed : cases) {
        CapturingLog log;
        ::setenv("KELVANE_CACHE_KEY", malformed.c_str(), 1);
        save("under the default");
        ASSERT_FALSE(log.records().empty()) << malformed;
        EXPECT_EQ(log.records().front().message.find(malformed), std::string::npos);
        ::unsetenv("KELVANE_CACHE_KEY");
        // With the setting removed the default key applies, so a readable text shows that the
        // malformed setting had led to that same key.
        EXPECT_EQ(load(), "under the default") << malformed;
    }
    LocalStorage::setKey(settingKey);
    EXPECT_NE(load(), "under the default");
}

TEST_F(LocalStorageTest, AnUnreadableFileFailsTheConstruction)
{
    // A directory under the file's name exists but cannot be read as a file, which must throw,
    // while a missing file reads as empty. TearDown's unlink cannot remove a directory, hence the
    // rmdir below.
    ASSERT_EQ(mkdir(path("cache").c_str(), 0700), 0);
    try {
        LocalStorage storage("cache");
        FAIL();
    } catch (const zcs::Exception& error) {
        EXPECT_STREQ(error.what(), "LocalStorageImpl: file could not be loaded.");
    }
    rmdir(path("cache").c_str());

    // A save that cannot be written is lost, not thrown.
    CapturingLog log;
    EXPECT_NO_THROW({
        LocalStorage storage("no folder/cache");
        storage.setData("lost");
    });
    ASSERT_FALSE(log.records().empty());
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(log.records().back().message.rfind("LocalStorageImpl: file could not be saved.", 0), 0u);
}

TEST_F(LocalStorageTest, ACrashBetweenWritingAndRenamingLeavesTheOldFile)
{
    save("old text");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The new file is written in full, and the process ends before the rename.
        auto* stream = new io::AppDataOutputStream("cache", io::AppDataOutputStream::Synchronised,
                                                   io::AppDataOutputStream::OwnerOnly);
        stream->write("new bytes that never became the file", 36);
        // Ends the child without destructors or exit handlers, so the stream is not closed and the
        // child does not go on to run the remaining tests.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(load(), "old text");
    // A temporary file left by the child must not hinder the next save.
    save("new text");
    EXPECT_EQ(load(), "new text");
}

} // namespace
