/*
 * Exercises the file system classes against real files in a temporary folder. The first tests call
 * BasicFileSystem with absolute paths, EnumerateTest lists a small fixed tree, and
 * RootedFileSystemTest points the process-wide storage roots into its folder and restores them
 * afterwards. Because those roots are shared by the whole process, tests that change them must not
 * run at the same time in one process.
 */
#include "tarnel/modules/io/AppDataFileSystem.h"
#include "tarnel/modules/io/BasicFileSystem.h"
#include "tarnel/modules/io/CacheFileSystem.h"
#include "tarnel/modules/io/IOException.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/io/tests/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <utime.h>

namespace {

using FS = io::BasicFileSystem;

// Keeps the order of the entries, which the breadth-first checks rely on.
std::vector<std::string> paths(const std::vector<io::DirEntry>& _entries)
{
    std::vector<std::string> result;
    for (const io::DirEntry& entry : _entries)
        result.push_back(entry.path);
    return result;
}

// For comparisons where the order within a folder is not fixed.
std::vector<std::string> sorted(std::vector<std::string> _paths)
{
    std::sort(_paths.begin(), _paths.end());
    return _paths;
}

TEST(BasicFileSystem, EnquiriesAnswerFalseForMissingPathsAndStatThrows)
{
    TempFolder folder;
    EXPECT_FALSE(FS::exists(folder / "none"));
    EXPECT_FALSE(FS::isFile(folder / "none"));
    EXPECT_FALSE(FS::isDirectory(folder / "none"));
    EXPECT_EQ(FS::fileMode(folder / "none"), 0);
    // Caught by hand and not with EXPECT_THROW, because the whole message is compared, path and
    // errno text included; FAIL() covers the case where nothing is thrown.
    try {
        FS::size(folder / "none");
        FAIL();
    } catch (const io::IOException& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Failed to stat file '" + (folder / "none") + "' with errno 2 (No such file or directory)");
    }
    EXPECT_THROW(FS::mtime(folder / "none"), io::IOException);
    TempFolder::writeFile(folder / "f", "12345");
    EXPECT_TRUE(FS::isFile(folder / "f"));
    EXPECT_TRUE(FS::isDirectory(folder.path()));
    EXPECT_EQ(FS::size(folder / "f"), 5);
}

TEST(BasicFileSystem, UtimeCreatesMissingFilesAndTouchesExistingOnes)
{
    TempFolder folder;
    FS::utime(folder / "new");
    EXPECT_EQ(FS::size(folder / "new"), 0);

    TempFolder::writeFile(folder / "old", "keep");
    // A time 1000 seconds after the epoch lies so far back that the touch shows at once, without
    // waiting for the clock to advance.
    struct utimbuf past {1000, 1000};
    ::utime((folder / "old").c_str(), &past);
    FS::utime(folder / "old");
    EXPECT_GT(FS::mtime(folder / "old"), 1000);
    // Touching must change the time only, not truncate the content.
    EXPECT_EQ(TempFolder::readFile(folder / "old"), "keep");
}

TEST(BasicFileSystem, CreatesFoldersWithParentsAndAcceptsExistingEntries)
{
    TempFolder folder;
    FS::createDirectory(folder / "a/b/c", true);
    EXPECT_TRUE(FS::isDirectory(folder / "a/b/c"));
    TempFolder::writeFile(folder / "file", "x");
    // The name is taken by a file: the call returns quietly and the file stays a file.
    FS::createDirectory(folder / "file", false);
    EXPECT_TRUE(FS::isFile(folder / "file"));
    // The parent "x" does not exist and recursion is off.
    EXPECT_THROW(FS::createDirectory(folder / "x/y", false), io::IOException);
}

TEST(BasicFileSystem, RemovesFilesAndWholeTrees)
{
    TempFolder folder;
    FS::createDirectory(folder / "t/u", true);
    TempFolder::writeFile(folder / "t/u/f", "x");
    TempFolder::writeFile(folder / "t/g", "x");
    FS::remove(folder / "t");
    EXPECT_FALSE(FS::exists(folder / "t"));
    // The tree is gone by now, so a second removal has to report an error and not pass silently.
    try {
        FS::remove(folder / "t");
        FAIL();
    } catch (const io::IOException& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Failed to remove " + (folder / "t") + " with errno 2 (No such file or directory)");
    }
}

TEST(BasicFileSystem, RenameReplacesFilesAndRenameReplacingAlsoFolders)
{
    TempFolder folder;
    TempFolder::writeFile(folder / "a", "A");
    TempFolder::writeFile(folder / "b", "B");
    FS::rename(folder / "a", folder / "b");
    EXPECT_EQ(TempFolder::readFile(folder / "b"), "A");

    FS::createDirectory(folder / "d", false);
    TempFolder::writeFile(folder / "d/inner", "x");
    // A plain rename cannot put a file over a folder. It must also leave "b" in place, since the
    // next step renames it again.
    EXPECT_THROW(FS::rename(folder / "b", folder / "d"), io::IOException);
    FS::renameReplacing(folder / "b", folder / "d");
    EXPECT_EQ(TempFolder::readFile(folder / "d"), "A");
}

// The tree under test has x.txt and the folder b at the top, with y.txt and z.bin inside b.
class EnumerateTest : public ::testing::Test {
protected:
    EnumerateTest()
    {
        TempFolder::writeFile(m_folder / "x.txt", "");
        FS::createDirectory(m_folder / "b", false);
        TempFolder::writeFile(m_folder / "b/y.txt", "");
        TempFolder::writeFile(m_folder / "b/z.bin", "");
    }
    TempFolder m_folder;
};

TEST_F(EnumerateTest, ListsByMaskAndPattern)
{
    // Mask 3 yields files and folders, mask 1 files only; an empty pattern lists the same as "*".
    EXPECT_EQ(sorted(paths(FS::enumerate(m_folder.path(), "", 3, false))), (std::vector<std::string>{"b", "x.txt"}));
    EXPECT_EQ(paths(FS::enumerate(m_folder.path(), "", 1, false)), (std::vector<std::string>{"x.txt"}));
    EXPECT_EQ(sorted(paths(FS::enumerate(m_folder.path(), "*", 3, false))), (std::vector<std::string>{"b", "x.txt"}));
    EXPECT_EQ(paths(FS::enumerate(m_folder.path(), "b/*.txt", 3, false)), (std::vector<std::string>{"b/y.txt"}));
    // Leading and doubled slashes in a pattern make no difference, and the returned paths come out
    // without them.
    EXPECT_EQ(paths(FS::enumerate(m_folder.path(), "//b//*.txt", 3, false)), (std::vector<std::string>{"b/y.txt"}));
    // A pattern ending in a slash matches nothing, not the content of b.
    EXPECT_TRUE(FS::enumerate(m_folder.path(), "b/", 3, false).empty());
    // A missing start folder gives an empty list, not an exception.
    EXPECT_TRUE(FS::enumerate(m_folder / "missing", "", 3, true).empty());
}

TEST_F(EnumerateTest, RecursionScansBreadthFirstFromTheFirstPatternLevel)
{
    // Compared unsorted on purpose of the order: x.txt from the top level has to come before
    // b/y.txt from the level below.
    EXPECT_EQ(paths(FS::enumerate(m_folder.path(), "*.txt", 3, true)),
              (std::vector<std::string>{"x.txt", "b/y.txt"}));
    auto all = FS::enumerate(m_folder.path(), "", 3, true);
    ASSERT_EQ(all.size(), 4u);
    // The two top-level entries fill the first two places, in either order, ahead of the two files
    // inside b.
    EXPECT_EQ(sorted({all[0].path, all[1].path}), (std::vector<std::string>{"b", "x.txt"}));
    for (const io::DirEntry& entry : all)
        EXPECT_EQ(entry.type, entry.path == "b" ? io::DirEntry::TYPE_DIRECTORY : io::DirEntry::TYPE_FILE);
}

class RootedFileSystemTest : public ::testing::Test {
protected:
    RootedFileSystemTest()
    {
        // The previous root is already saved at this point, as member initialisers run before the
        // constructor body.
        io::setAppDataPath(m_folder / "data");
        // Ends in a slash, unlike the app-data root, so both forms of a root are used.
        io::setCachePath(m_folder / "cache/");
        // Only the app-data root is made here; the cache root is left to CacheFileSystem to create
        // on demand.
        FS::createDirectory(m_folder / "data", false);
    }
    ~RootedFileSystemTest() override
    {
        io::setAppDataPath(m_previousAppData);
        // Empty brings back the default, which is worked out at the next use.
        io::setCachePath("");
    }
    const std::string m_previousAppData = io::getAppDataPathCopy();
    TempFolder m_folder;
};

TEST_F(RootedFileSystemTest, CacheOutputMakesRootAndParentsAndMarksTheFile)
{
    {
        // The enclosing block destroys the stream before the checks, so the buffered bytes are in
        // the file when its size is read.
        lang::Ptr<io::OutputStream> stream = io::CacheFileSystem::openOutputStream("p/q/r.bin", true);
        stream->write("abc", 3);
    }
    EXPECT_TRUE(io::CacheFileSystem::isFile("p/q/r.bin"));
    // A leading slash still means below the cache root, so this is the same file as before.
    EXPECT_EQ(io::CacheFileSystem::size("/p/q/r.bin"), 3);
    char value[8] = {};
    // Reads the backup mark back from the file's extended attributes. File systems without such
    // attributes answer ENOTSUP, which is accepted too.
    ssize_t length = getxattr((m_folder / "cache/p/q/r.bin").c_str(), "user.xdg.robots.backup", value, sizeof(value));
    if (length >= 0)
        EXPECT_EQ(std::string(value, length), "false");
    else
        EXPECT_EQ(errno, ENOTSUP);
    lang::Ptr<io::InputStream> input = io::CacheFileSystem::openInputStream("p/q/r.bin");
    EXPECT_EQ(input->available(), 3);
    // Results are relative to the listed folder "p", not to the cache root.
    EXPECT_EQ(paths(io::CacheFileSystem::enumerate("p", "*.bin", 1, true)), (std::vector<std::string>{"q/r.bin"}));
    // The root exists, but the folder "s" does not and may not be made, so opening fails.
    EXPECT_THROW(io::CacheFileSystem::openOutputStream("s/t.bin", false), io::IOException);
}

TEST_F(RootedFileSystemTest, CacheRenameIsPlainAndAppDataRenameReplacesFolders)
{
    io::CacheFileSystem::createDirectory("full", false);
    io::CacheFileSystem::utime("full/x");
    io::CacheFileSystem::utime("f");
    // The target is a folder holding x, which the plain rename refuses to replace.
    EXPECT_THROW(io::CacheFileSystem::rename("f", "full"), io::IOException);
    io::CacheFileSystem::remove("full");
    EXPECT_FALSE(io::CacheFileSystem::isDirectory("full"));

    io::AppDataFileSystem::createDirectory("dir/sub", true);
    TempFolder::writeFile(m_folder / "data/f", "F");
    // Here the target folder even has a subfolder, and the file still takes its place; the single
    // byte read below is the "F" written above.
    io::AppDataFileSystem::rename("f", "dir");
    EXPECT_FALSE(io::AppDataFileSystem::isDirectory("dir"));
    EXPECT_TRUE(io::AppDataFileSystem::exists("dir"));
    lang::Ptr<io::InputStream> input = io::AppDataFileSystem::openInputStream("dir");
    EXPECT_EQ(input->available(), 1);
    EXPECT_TRUE(io::AppDataFileSystem::isFile("dir"));
    EXPECT_EQ(io::AppDataFileSystem::size("dir"), 1);
    io::AppDataFileSystem::remove("dir");
    EXPECT_FALSE(io::AppDataFileSystem::exists("dir"));
    EXPECT_THROW(io::AppDataFileSystem::size("dir"), io::IOException);
    // The folder "cache" does exist beside "data", made by the first part of this test, so the
    // exception comes from leaving the root and not from a missing entry.
    EXPECT_THROW(io::AppDataFileSystem::exists("../cache"), io::IOException);
    EXPECT_THROW(io::AppDataFileSystem::remove("../cache"), io::IOException);
}

} // namespace
