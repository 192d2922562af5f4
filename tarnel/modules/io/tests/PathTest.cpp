/*
 * Pins down how io::Path rewrites and splits path texts, and how the storage roots turn a caller's
 * path into one below a root. The Path tests compare complete result strings, several of them from
 * tables that print the input on failure. The storage root tests change process-wide settings, so
 * their fixture restores the app data path and clears the cache path after each test.
 */
#include "tarnel/modules/io/AppDataFileSystem.h"
#include "tarnel/modules/io/CacheFileSystem.h"
#include "tarnel/modules/io/IOException.h"
#include "tarnel/modules/io/Path.h"
#include "tarnel/modules/io/StorageRoots.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* input;
    const char* expected;
};

TEST(PathNormalise, CollapsesDotSegments)
{
    // A ".." needs a slash after it to be resolved, so "a/b/.." stays while "a/b/../c" becomes
    // "a/c". With no folder left to drop, a relative path keeps it: "a/../../b" gives "../b". A
    // leading "/.." goes together with its slash, so "/../c" ends up relative.
    const Case cases[] = {
        {"a/./b", "a/b"},   {"./x", "x"},         {"./", ""},           {"a/b/../c", "a/c"},
        {"/a/../b", "/b"},  {"a/b/../../c", "c"}, {"a/../../b", "../b"}, {"../a", "../a"},
        {"/../c", "c"},     {"a/b/..", "a/b/.."}, {"a/b/.", "a/b/."},   {"x\\y\\z", "x/y/z"},
        {"a//b", "a//b"},   {".", "."},           {"a/..b/c", "a/..b/c"}, {"dir/file./x", "dir/file./x"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(io::Path(c.input).full(), c.expected) << c.input;
}

TEST(PathNormalise, JoinsBaseAndRelative)
{
    EXPECT_STREQ(io::Path(std::string("/r"), std::string("x")).full(), "/r/x");
    EXPECT_STREQ(io::Path(std::string("/r/"), std::string("x")).full(), "/r/x");
    EXPECT_STREQ(io::Path(std::string("/r"), std::string("/x")).full(), "/r/x");
    EXPECT_STREQ(io::Path(std::string("/r"), std::string("")).full(), "/r/");
    EXPECT_STREQ(io::Path(std::string(""), std::string("/x")).full(), "/x");
    EXPECT_STREQ(io::Path(io::Path("/r"), io::Path("a/../b")).full(), "/r/b");
}

TEST(PathSplit, FindsDriveDirectoryNameAndExtension)
{
    struct Split {
        const char* input;
        const char* full;
        const char* drive;
        const char* directory;
        const char* name;
        const char* extension;
    };
    // The directory keeps its trailing slash and the extension its dot. A name that starts with
    // its only dot is all extension, and a lower-case drive letter turns upper case in the full
    // text as well.
    const Split cases[] = {
        {"a/b/c.txt", "a/b/c.txt", "", "a/b/", "c", ".txt"},
        {"/a/b/", "/a/b/", "", "/a/b/", "", ""},
        {"a/.hidden", "a/.hidden", "", "a/", "", ".hidden"},
        {"c:/x", "C:/x", "C:", "/", "x", ""},
        {"plain", "plain", "", "", "plain", ""},
    };
    for (const Split& c : cases) {
        io::Path path(c.input);
        EXPECT_STREQ(path.full(), c.full) << c.input;
        EXPECT_STREQ(path.drive(), c.drive) << c.input;
        EXPECT_STREQ(path.directory(), c.directory) << c.input;
        EXPECT_STREQ(path.name(), c.name) << c.input;
        EXPECT_STREQ(path.extension(), c.extension) << c.input;
    }
}

TEST(PathSplit, CopyKeepsItsOwnTexts)
{
    io::Path copy("x");
    {
        io::Path original("a/b/c.txt");
        copy = original;
    }
    EXPECT_STREQ(copy.full(), "a/b/c.txt");
    EXPECT_STREQ(copy.name(), "c");
    EXPECT_STREQ(io::Path(copy).extension(), ".txt");
}

TEST(PathPool, FillsExactlyAndThrowsOneByteLater)
{
    // 3 + 502 + 4 = 509 characters still fit. One more has to be stored in the full text and again
    // in the name, so the need grows by two bytes, to the 1026 in the message.
    std::string fits = "/d/" + std::string(502, 'n') + ".txt";
    EXPECT_STREQ(io::Path(fits).name(), std::string(502, 'n').c_str());
    std::string tooLong = "/d/" + std::string(503, 'n') + ".txt";
    try {
        io::Path path(tooLong);
        FAIL();
    } catch (const io::IOException& error) {
        EXPECT_EQ(std::string(error.what()), "Path name buffer overflow, 1026 bytes. Initial path name was \"" +
                                                 tooLong + "\".");
    }
}

TEST(PathParent, DropsTheLastComponent)
{
    // A trailing slash is not a component of its own, so "a/b/" loses "b" as well.
    const Case cases[] = {{"a/b/c", "a/b"}, {"a/b/", "a"}, {"/x", ""}, {"file", ""}};
    for (const Case& c : cases)
        EXPECT_STREQ(io::Path(c.input).parent().full(), c.expected) << c.input;
}

class StorageRootTest : public ::testing::Test {
protected:
    ~StorageRootTest() override
    {
        // Clearing the cache path makes the next getCachePath derive it again, so no test inherits
        // a root from the one before.
        io::setAppDataPath(m_previousAppData);
        io::setCachePath("");
    }

    const std::string m_previousAppData = io::getAppDataPathCopy();
};

TEST_F(StorageRootTest, AbspathJoinsBelowTheRootOrKeepsPathsInsideIt)
{
    io::setAppDataPath("/var/mobile/App/Documents");
    EXPECT_EQ(io::AppDataFileSystem::abspath("x/y"), "/var/mobile/App/Documents/x/y");
    EXPECT_EQ(io::AppDataFileSystem::abspath("/x/y"), "/var/mobile/App/Documents/x/y");
    EXPECT_EQ(io::AppDataFileSystem::abspath("/var/mobile/App/Documents/x"), "/var/mobile/App/Documents/x");
    // A sibling folder whose name only starts like the root is not inside it.
    EXPECT_EQ(io::AppDataFileSystem::abspath("/var/mobile/App/Documentsx"),
              "/var/mobile/App/Documents/var/mobile/App/Documentsx");

    io::setCachePath("/var/mobile/App/Library/Caches/");
    // The root counts with its trailing slash, so the bare folder name is not inside it and is
    // joined like a foreign path.
    EXPECT_EQ(io::CacheFileSystem::abspath("/var/mobile/App/Library/Caches"),
              "/var/mobile/App/Library/Caches/var/mobile/App/Library/Caches");
    EXPECT_EQ(io::CacheFileSystem::abspath("a/b"), "/var/mobile/App/Library/Caches/a/b");
}

TEST_F(StorageRootTest, DotDotCannotClimbOutOfTheRoot)
{
    io::setAppDataPath("/var/mobile/App/Documents");
    // What is left after normalising decides: "a/../../x" becomes "../x", and the last entry keeps
    // its final "..", which would lead to the root's parent.
    const char* escapes[] = {"../x", "a/../../x", "..", "/var/mobile/App/Documents/a/../.."};
    for (const char* path : escapes)
        EXPECT_THROW(io::AppDataFileSystem::abspath(path), io::IOException) << path;
    EXPECT_THROW(io::appDataStreamPath("/../x"), io::IOException);
    // Normalising drops a leading "/.." and the folder a ".." follows, so these stay inside.
    EXPECT_EQ(io::AppDataFileSystem::abspath("/../x"), "/var/mobile/App/Documents/x");
    EXPECT_EQ(io::AppDataFileSystem::abspath("/var/mobile/App/Documents/../x"),
              "/var/mobile/App/Documents/var/mobile/App/x");
    EXPECT_EQ(io::AppDataFileSystem::abspath("a/../b"), "/var/mobile/App/Documents/b");
    EXPECT_EQ(io::appDataStreamPath("a/./b/.."), "/var/mobile/App/Documents/a/b/..");
}

TEST_F(StorageRootTest, StreamRuleJoinsEveryPathBelowTheRoot)
{
    io::setAppDataPath("/root");
    EXPECT_EQ(io::appDataStreamPath("x"), "/root/x");
    EXPECT_EQ(io::appDataStreamPath("/x"), "/root/x");
    // Unlike abspath, the stream rule does not recognise a path that already starts with the root.
    EXPECT_EQ(io::appDataStreamPath("/root/x"), "/root/root/x");

    io::setAppDataPath("");
    EXPECT_THROW(io::AppDataFileSystem::abspath("x"), io::IOException);
    EXPECT_EQ(io::appDataStreamPath("x"), "x");
}

TEST_F(StorageRootTest, CacheRootDefaultsBelowTheAppDataRootOnce)
{
    io::setCachePath("");
    io::setAppDataPath(".");
    // The first call derives the default and keeps it, so a later change of the app data root has
    // no effect until the cache path is cleared.
    EXPECT_EQ(io::getCachePath(), "Tarnel-Cache/");
    io::setAppDataPath("/elsewhere");
    EXPECT_EQ(io::getCachePath(), "Tarnel-Cache/");
    io::setCachePath("");
    EXPECT_EQ(io::getCachePath(), "/elsewhere/Tarnel-Cache/");
}

} // namespace
