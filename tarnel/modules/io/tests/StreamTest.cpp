/*
 * Checks the in-memory, file and app data streams against real files and a scripted text source.
 * Written results are read back after the stream's scope has ended, because buffered bytes and the
 * replacement of an app data target reach the disk at destruction. The app data tests point the
 * process-wide root at a folder of their own, and /dev/full plays the part of a full disk.
 */
#include "tarnel/modules/io/ByteArrayInputStream.h"
#include "tarnel/modules/io/IOException.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/io/source/std/AppDataInputStream.h"
#include "tarnel/modules/io/source/std/AppDataOutputStream.h"
#include "tarnel/modules/io/source/std/FileInputStream.h"
#include "tarnel/modules/io/source/std/FileOutputStream.h"
#include "tarnel/modules/io/tests/TempFolder.h"
#include "tarnel/modules/lang/tests/CapturingLog.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stream of a fixed text that counts its reads.
class TextStream : public io::InputStream {
public:
    explicit TextStream(std::string _text, std::string _name = "") : m_text(std::move(_text)), m_name(std::move(_name)) {}
    uint64_t read(void* _buffer, uint64_t _length) override
    {
        ++reads;
        uint64_t count = std::min<uint64_t>(_length, m_text.size() - m_position);
        m_text.copy(static_cast<char*>(_buffer), count, m_position);
        m_position += count;
        return count;
    }
    int64_t available() override { return static_cast<int64_t>(m_text.size() - m_position); }
    std::string name() override { return m_name; }

    int reads = 0;

private:
    std::string m_text;
    std::string m_name;
    std::size_t m_position = 0;
};

// Shrinks the text to what read reports, so a comparison checks the count and the bytes together.
std::string readText(io::InputStream& _stream, uint64_t _length)
{
    std::string text(_length, '\0');
    text.resize(_stream.read(text.data(), _length));
    return text;
}

TEST(ByteArrayInputStream, ReadsSkipsAndSeeksWithinItsBytes)
{
    TextStream source("0123456789");
    io::ByteArrayInputStream stream(source);
    EXPECT_EQ(readText(stream, 4), "0123");
    EXPECT_EQ(stream.skip(100), 6u);
    EXPECT_EQ(readText(stream, 4), "");
    // 5 is not one of the origins 0, 1 and 2: the call still returns true, and the position stays
    // at 10, where the skip of 6 from 4 left it.
    EXPECT_TRUE(stream.seek(3, 5));
    EXPECT_EQ(stream.tell(), 10);
    // Origin 2 counts from the end: 10 - 4 = 6.
    EXPECT_TRUE(stream.seek(-4, 2));
    EXPECT_EQ(readText(stream, 10), "6789");
    // Seeking past the end is allowed and makes available negative, 10 - 20 = -10; reading and
    // skipping then give nothing.
    EXPECT_TRUE(stream.seek(20, 0));
    EXPECT_EQ(stream.available(), -10);
    EXPECT_EQ(readText(stream, 4), "");
    EXPECT_EQ(stream.skip(3), 0u);
    EXPECT_EQ(stream.name(), "ByteArrayInputStream");
}

TEST(ByteArrayInputStream, TakesItsNameFromTheSource)
{
    TempFolder folder;
    TempFolder::writeFile(folder / "f.bin", "abc");
    io::FileInputStream file(folder / "f.bin");
    io::ByteArrayInputStream stream(file);
    EXPECT_EQ(stream.name(), folder / "f.bin");
    EXPECT_EQ(readText(stream, 10), "abc");
}

TEST(ReadAll, ReadsWhatIsLeftAndSkipsEmptyStreams)
{
    TextStream empty("");
    EXPECT_TRUE(io::readAll(empty).empty());
    EXPECT_EQ(empty.reads, 0);

    TextStream text("hello");
    std::vector<uint8_t> bytes = io::readAll(text);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
    EXPECT_EQ(text.reads, 1);
}

// A stream that claims more than it holds, as a folder or a device can.
class OverclaimingStream : public TextStream {
public:
    using TextStream::TextStream;
    // Since this never falls, readAll has to find the end from what read returns, and a buffer
    // sized by this number could not be allocated.
    int64_t available() override { return INT64_MAX; }
};

TEST(ReadAll, ReadsInBoundedChunksWhateverTheStreamClaims)
{
    const std::string big(200000, 'x');
    TextStream whole(big);
    EXPECT_EQ(io::readAll(whole).size(), big.size());
    // 3 x 65536 = 196608 leaves 3392 bytes for the fourth read, and no further read is made to
    // find the end.
    EXPECT_EQ(whole.reads, 4) << "three full 64 KiB chunks and the rest";

    OverclaimingStream liar("ten bytes!");
    std::vector<uint8_t> bytes = io::readAll(liar);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ten bytes!");
}

TEST(InputStream, WithoutSourceTheDefaultsThrow)
{
    io::InputStream bare;
    EXPECT_THROW(bare.available(), io::IOException);
}

TEST(FileInputStream, ReadsToTheEndAndSeeks)
{
    TempFolder folder;
    TempFolder::writeFile(folder / "ten", "0123456789");
    io::FileInputStream stream(folder / "ten");
    EXPECT_EQ(stream.available(), 10);
    EXPECT_EQ(readText(stream, 3), "012");
    EXPECT_EQ(stream.tell(), 3);
    EXPECT_EQ(stream.available(), 7);
    EXPECT_EQ(readText(stream, 100), "3456789");
    EXPECT_FALSE(stream.seek(-1, 0));
    EXPECT_TRUE(stream.seek(2, 0));
    // A file skip is not cut at the end: from 2 it reports the full 50 though 8 bytes are left,
    // where the byte array stream reports only what it had.
    EXPECT_EQ(stream.skip(50), 50u);
    EXPECT_EQ(readText(stream, 4), "");
    EXPECT_EQ(stream.name(), folder / "ten");
}

TEST(FileInputStream, FolderPathThrowsWithoutLogging)
{
    CapturingLog log;
    try {
        // Nothing here creates this folder, yet the error is 22 (EINVAL) and not the 2 of a
        // missing file: the trailing slash alone gets the path refused.
        io::FileInputStream stream("dir/");
        FAIL();
    } catch (const io::IOException& error) {
        EXPECT_STREQ(error.what(), "Failed to open dir/ with errno 22");
    }
    EXPECT_TRUE(log.records().empty());
}

TEST(FileInputStream, FolderIsRefusedWhenOpened)
{
    TempFolder folder;
    CapturingLog log;
    try {
        // POSIX lets a folder be opened for reading and fails only at the read, so the constructor
        // has to look for this itself.
        io::FileInputStream stream(folder.path());
        FAIL();
    } catch (const io::IOException& error) {
        EXPECT_NE(std::string(error.what()).find("Is a directory"), std::string::npos) << error.what();
    }
}

TEST(FileInputStream, MissingFileLogsAndThrows)
{
    CapturingLog log;
    EXPECT_THROW(io::FileInputStream("/nonexistent/x"), io::IOException);
    auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, lang::log::Warning);
    EXPECT_EQ(records[0].tag, "io");
    EXPECT_STREQ(records[0].function, "Impl");
    EXPECT_EQ(records[0].message, "Failed to open /nonexistent/x with errno 00000002 (No such file or directory)");
}

TEST(FileOutputStream, TruncatesOrAppends)
{
    TempFolder folder;
    TempFolder::writeFile(folder / "f", "old");
    {
        lang::Ptr<io::OutputStream> stream(new io::FileOutputStream(folder / "f", io::FileOutputStream::Append));
        stream->write("+new", 4);
    }
    EXPECT_EQ(TempFolder::readFile(folder / "f"), "old+new");
    {
        io::FileOutputStream stream(folder / "f");
        stream.write("x", 1);
    }
    EXPECT_EQ(TempFolder::readFile(folder / "f"), "x");
    EXPECT_THROW(io::FileOutputStream(folder / "missing/f"), io::IOException);
}

class AppDataStreamTest : public ::testing::Test {
protected:
    // The members are set up before this body runs, so the old path is saved before it is
    // replaced. The destructor body likewise restores it before m_folder deletes the folder.
    AppDataStreamTest() { io::setAppDataPath(m_folder.path()); }
    ~AppDataStreamTest() override { io::setAppDataPath(m_previousAppData); }

    const std::string m_previousAppData = io::getAppDataPathCopy();
    TempFolder m_folder;
};

TEST_F(AppDataStreamTest, ReplacesTheTargetOnlyWhenDestroyed)
{
    TempFolder::writeFile(m_folder / "data", "old");
    {
        // The bytes go to data.tmp beside the target and take its place at destruction; until then
        // a reader sees the old content.
        io::AppDataOutputStream stream("/data", io::AppDataOutputStream::Synchronised);
        stream.write("new content", 11);
        EXPECT_EQ(stream.name(), m_folder / "data");
        EXPECT_EQ(TempFolder::readFile(m_folder / "data"), "old");
    }
    EXPECT_EQ(TempFolder::readFile(m_folder / "data"), "new content");
    EXPECT_FALSE(io::BasicFileSystem::exists(m_folder / "data.tmp"));

    io::AppDataInputStream input("data");
    EXPECT_EQ(readText(input, 100), "new content");
}

TEST_F(AppDataStreamTest, WithoutWritesTheTargetBecomesEmpty)
{
    TempFolder::writeFile(m_folder / "data", "old");
    { io::AppDataOutputStream stream("data"); }
    EXPECT_EQ(TempFolder::readFile(m_folder / "data"), "");
}

TEST_F(AppDataStreamTest, FailedWriteKeepsTheOldTargetAndTheTemporaryFile)
{
    TempFolder::writeFile(m_folder / "data", "old");
    // On Linux, writes to /dev/full fail for lack of space, so the link makes the temporary file
    // fail while the folder itself keeps working.
    ASSERT_EQ(symlink("/dev/full", (m_folder / "data.tmp").c_str()), 0);
    {
        io::AppDataOutputStream stream("data");
        // 1 MiB, so that the failure shows in write and not first when buffered bytes are flushed.
        std::string block(1 << 20, 'x');
        EXPECT_THROW(stream.write(block.data(), block.size()), io::IOException);
        try {
            // One failure breaks the stream for good: even a single byte, which a buffer could
            // hold, is refused, and the destructor then leaves the target alone.
            stream.write("y", 1);
            FAIL();
        } catch (const io::IOException& error) {
            EXPECT_EQ(std::string(error.what()), "Writing to " + (m_folder / "data") + " failed, stream state broken");
        }
    }
    EXPECT_EQ(TempFolder::readFile(m_folder / "data"), "old");
    EXPECT_TRUE(io::BasicFileSystem::exists(m_folder / "data.tmp"));
}

TEST_F(AppDataStreamTest, FailedSynchronisationLogsAndKeepsTheOldTarget)
{
    CapturingLog log;
    TempFolder::writeFile(m_folder / "data", "old");
    ASSERT_EQ(symlink("/dev/full", (m_folder / "data.tmp").c_str()), 0);
    {
        io::AppDataOutputStream stream("data", io::AppDataOutputStream::Synchronised);
        // Five bytes stay in the buffer, so write succeeds and the error first appears in the
        // destructor, which logs it instead of throwing.
        stream.write("short", 5);
    }
    EXPECT_EQ(TempFolder::readFile(m_folder / "data"), "old");
    auto records = log.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].tag, "AppDataOutputStream");
    EXPECT_STREQ(records[0].function, "~Impl");
    EXPECT_EQ(records[0].message.rfind("Failed to synchronize, not saving " + (m_folder / "data"), 0), 0u);
}

TEST_F(AppDataStreamTest, OwnerOnlyFilesAreReadableByTheirOwnerAlone)
{
    // A temporary file a crash left behind, readable by everyone.
    TempFolder::writeFile(m_folder / "secret.tmp", "stale");
    // The mode given on creation applies to new files only, so a leftover that was simply reused
    // would pass 0644 on to the target.
    ASSERT_EQ(chmod((m_folder / "secret.tmp").c_str(), 0644), 0);
    {
        io::AppDataOutputStream stream("secret", io::AppDataOutputStream::Buffered, io::AppDataOutputStream::OwnerOnly);
        stream.write("token", 5);
    }
    struct stat status {};
    ASSERT_EQ(stat((m_folder / "secret").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(TempFolder::readFile(m_folder / "secret"), "token");
}

TEST_F(AppDataStreamTest, OpeningInAMissingFolderOrAFolderThrows)
{
    EXPECT_THROW(io::AppDataOutputStream("nofolder/data"), io::IOException);
    EXPECT_THROW(io::AppDataInputStream("nofile"), io::IOException);
    ASSERT_EQ(mkdir((m_folder / "folder").c_str(), 0700), 0);
    EXPECT_THROW(io::AppDataInputStream("folder"), io::IOException);
}

} // namespace
