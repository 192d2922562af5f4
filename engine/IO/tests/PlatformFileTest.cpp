/*
 * Checks the file layer against real files on disk. The tests that touch files first build a
 * TempFolders, which points Documents, Caches and the bundle at fresh temporary folders, and only
 * then call File or the platform functions. Files are placed with Put and written results fetched
 * with Get, both of which go straight to the disk, so the file layer is never checked only against
 * itself. The last test looks at name checks alone and needs no folders.
 */
#include "engine/IO/File.h"
#include "engine/IO/FileStream.h"
#include "engine/IO/PathNames.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace Kelvane::Engine;
using Kelvane::Engine::Testing::TempFolders;
namespace PF = Kelvane::Engine::Platform::File;

TEST(PathSchemes, ClassAndResolvedPath)
{
    TempFolders folders;
    const std::string docs = folders.Documents().string() + "/";
    const std::string caches = folders.Caches().string() + "/";
    struct Case {
        const char* path;
        int32_t scheme;
        std::string resolved;
    } cases[] = {
        {"ram://save.dat", PF::kSchemeDocuments, docs + "save.dat"},
        {"ram:save.dat", PF::kSchemeDocuments, docs + "save.dat"},
        {"cache://x/y.bin", PF::kSchemeCaches, caches + "x/y.bin"},
        {"cache:x/y.bin", PF::kSchemeCaches, caches + "x/y.bin"},
        {"rom://fonts/a.json", PF::kSchemeBundle, "fonts/a.json"},
        {"dl/ram://late.bin", PF::kSchemeDocuments, docs + "late.bin"},
        {"level1.itx", PF::kSchemeSearch, "level1.itx"},
    };
    for (const Case& c : cases) {
        const int32_t scheme = PF::GetScheme(String(c.path));
        EXPECT_EQ(scheme, c.scheme) << c.path;
        EXPECT_STREQ(PF::ResolvePath(String(c.path), scheme).CStr(), c.resolved.c_str()) << c.path;
    }
}

// Copies are added from the last place searched to the first, so each new one has to take over
// from the one before; in the opposite order the later copies would never show. One File object
// serves all the reads, which shows that the place is looked up at each read and not fixed when
// the object is made.
TEST(PathSchemes, SearchOrderIsDocumentsCachesThenBundle)
{
    TempFolders folders;
    const File file(String("level1.itx"));
    // A file found nowhere reads as an empty text, so only Exists tells it from an empty file.
    EXPECT_STREQ(file.ReadText().CStr(), "");
    EXPECT_FALSE(file.Exists());
    TempFolders::Put(folders.Bundle() / "level1.itx", "bundle");
    EXPECT_STREQ(file.ReadText().CStr(), "bundle");
    TempFolders::Put(folders.Caches() / "level1.itx", "caches");
    EXPECT_STREQ(file.ReadText().CStr(), "caches");
    TempFolders::Put(folders.Documents() / "level1.itx", "documents");
    EXPECT_STREQ(file.ReadText().CStr(), "documents");
    // A scheme keeps the lookup to its own place.
    EXPECT_STREQ(File(String("rom://level1.itx")).ReadText().CStr(), "bundle");
    EXPECT_STREQ(File(String("cache://level1.itx")).ReadText().CStr(), "caches");
}

// The variables are set after TempFolders has set its folders, so the set folders have to win over
// the environment. The last check shows that asking for the paths does not create the folders
// named there either.
TEST(PathSchemes, SetFoldersLeaveThePlatformFoldersUnmade)
{
    TempFolders folders;
    // Lies under the temporary root, so it would be removed with the rest if something did create
    // it.
    const std::filesystem::path user = folders.Root() / "user";
    setenv("KELVANE_DOCUMENTS_DIR", (user / "documents").c_str(), 1);
    setenv("KELVANE_CACHES_DIR", (user / "caches").c_str(), 1);
    EXPECT_STREQ(PF::GetDocumentsPath().CStr(), (folders.Documents().string() + "/").c_str());
    EXPECT_STREQ(PF::GetCachesPath().CStr(), (folders.Caches().string() + "/").c_str());
    // The environment belongs to the whole process and would otherwise reach the tests that run
    // later.
    unsetenv("KELVANE_DOCUMENTS_DIR");
    unsetenv("KELVANE_CACHES_DIR");
    EXPECT_FALSE(std::filesystem::exists(user));
}

// The file is on disk but its name has no extension, so neither the bundle scheme nor the search
// finds it.
TEST(PathSchemes, BundleNamesNeedAType)
{
    TempFolders folders;
    TempFolders::Put(folders.Bundle() / "README", "x");
    EXPECT_FALSE(File(String("rom://README")).Exists());
    EXPECT_FALSE(File(String("README")).Exists());
}

// A plain name is searched for in three places when read but has one destination when written, the
// Documents folder. The contents are read back from the disk, which also proves the folder.
TEST(PathSchemes, WritesGoToDocumentsOrTheirOwnFolder)
{
    TempFolders folders;
    File(String("ram://new.dat")).Write("abc", 3);
    File(String("plain.dat")).Write("de", 2);
    File(String("cache://c.dat")).Write("f", 1);
    EXPECT_EQ(TempFolders::Get(folders.Documents() / "new.dat"), "abc");
    EXPECT_EQ(TempFolders::Get(folders.Documents() / "plain.dat"), "de");
    EXPECT_EQ(TempFolders::Get(folders.Caches() / "c.dat"), "f");
    // A folder that is not there: the write fails, nothing stops.
    File(String("ram://no/such/folder.dat")).Write("x", 1);
    // Shows too that a write does not make the missing folders of its path.
    EXPECT_FALSE(File(String("ram://no/such/folder.dat")).Exists());
}

// EXPECT_DEATH runs the statement in a child process and matches its error output against the
// pattern, so the test itself lives on. The suite name ends in "DeathTest" because googletest runs
// such suites before the others.
TEST(PathSchemesDeathTest, TheBundleIsReadOnly)
{
    TempFolders folders;
    EXPECT_DEATH(File(String("rom://x.dat")).Write("x", 1), "CANNOT WRITE TO APP BUNDLE");
    EXPECT_DEATH(PF::Delete(String("rom://x.dat")), "Cannot delete files from bundle.");
    EXPECT_DEATH(PF::CreateDirectory(String("rom://d")), "Cannot create directory in application bundle.");
}

// A name without a scheme is searched for here as well: "gone.dat" exists only in Caches and is
// still deleted.
TEST(PathSchemes, DeleteReportsWhetherAFileWentAway)
{
    TempFolders folders;
    TempFolders::Put(folders.Caches() / "gone.dat", "x");
    EXPECT_FALSE(PF::Delete(String("ram://missing")));
    EXPECT_FALSE(PF::Delete(String("missing")));
    EXPECT_TRUE(PF::Delete(String("gone.dat")));
    EXPECT_FALSE(std::filesystem::exists(folders.Caches() / "gone.dat"));
}

TEST(FileReads, WholeFileStreamAndDirectoryEntries)
{
    TempFolders folders;
    // The length is given because the data starts with a zero byte; without it the string would
    // end there and be empty.
    TempFolders::Put(folders.Documents() / "d/a.bin", std::string("\0\1\2", 3));
    TempFolders::Put(folders.Documents() / "d/b.bin", "");
    // Is there to be left out: the listing at the end expects the two files and not this folder.
    std::filesystem::create_directories(folders.Documents() / "d/sub");

    ByteArray* bytes = File(String("ram://d/a.bin")).ReadAll();
    // An ASSERT, since the next line indexes the third byte.
    ASSERT_EQ(bytes->GetCount(), 3u);
    EXPECT_EQ((*bytes)[2], 2);
    // ReadAll hands the array over to the caller, also when the file is empty.
    delete bytes;
    bytes = File(String("ram://d/b.bin")).ReadAll();
    EXPECT_EQ(bytes->GetCount(), 0u);
    delete bytes;

    FileStream* stream = File(String("ram://d/a.bin")).OpenStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->GetClass()->GetName().CStr(), "FileStream");
    EXPECT_EQ(stream->GetSize(), 3);
    // The mapping shows the whole file whatever was read before it, and stays put.
    uint8_t first = 0xFF;
    // Moves the read position to 1, so that a mapping starting at the position instead of the
    // file's beginning would show up below.
    EXPECT_EQ(stream->Read(&first, 1), 1);
    const uint8_t* view = stream->Map();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(view, view + 3), (std::vector<uint8_t>{0, 1, 2}));
    // A second call gives the same address, so a pointer already held stays good while the stream
    // lives.
    EXPECT_EQ(stream->Map(), view);
    delete stream;
    // An empty file has nothing to map; its reader reads.
    stream = File(String("ram://d/b.bin")).OpenStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Map(), nullptr);
    delete stream;
    // A missing file gives no stream at all, unlike an empty one, which gives a stream without a
    // mapping.
    EXPECT_EQ(File(String("ram://d/none.bin")).OpenStream(), nullptr);

    // The handle stays open until CloseDirectory; entries come one at a time and null ends the
    // list.
    void* directory = PF::OpenDirectory(String("ram://d"));
    ASSERT_NE(directory, nullptr);
    std::vector<std::string> names;
    while (const char* name = PF::ReadDirectoryEntry(directory))
        names.push_back(name);
    PF::CloseDirectory(directory);
    // Directories list their entries in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.bin", "b.bin"}));
}

TEST(PathNames, NamesFromDataStayInsideTheirFolder)
{
    // Two dots count only as a whole path segment: "x..y" and "..a" pass, "a/../../x" does not. A
    // backslash separates segments just as a slash does, and a colon is refused whether it belongs
    // to a scheme or a drive.
    for (const char* good : {"a.dz.1", "sub/part", "x..y", "..a"})
        EXPECT_TRUE(IsSafeRelativeName(good)) << good;
    for (const char* bad : {"", "/etc/passwd", "\\x", "../x", "a/../../x", "a\\..", "ram://x", "c:x"})
        EXPECT_FALSE(IsSafeRelativeName(bad)) << bad;
    // Null is refused like the empty name.
    EXPECT_FALSE(IsSafeRelativeName(nullptr));
    // A plain name is one segment, so separators that a relative name may hold are refused here.
    for (const char* good : {"level_0001", "map.1", "x..y"})
        EXPECT_TRUE(IsPlainName(good)) << good;
    // The last case carries its length, 3, so that the zero byte inside reaches the check; as a
    // bare literal it would end after the "a".
    for (const std::string_view bad :
         std::initializer_list<std::string_view>{"", ".", "..", "a/b", "a\\b", "cache://x", std::string_view("a\0b", 3)})
        EXPECT_FALSE(IsPlainName(bad)) << bad;
}
