/*
 * Checks the file helpers against real files and the JSON helpers against small values. Tests that
 * touch files create a TempFolders first, put their input there directly, call FileUtils with
 * engine paths, and then look at the real paths under Documents or Caches. Many checks are about
 * what must not change when a call fails: the old target, the packed input, and the absence of
 * stray files. Steps within a test often build on the files left by earlier ones, so their order
 * matters.
 */
#include "engine/IO/FileUtils.h"
#include "engine/IO/tests/TempFolders.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

using namespace Kelvane::Engine;
using Kelvane::Engine::Testing::TempFolders;

namespace {

// Writes the text as one gzip member, replacing a file that is already there, which lets a test
// pack the same name again.
void PutGzip(const std::filesystem::path& _path, const std::string& _text)
{
    gzFile out = gzopen(_path.c_str(), "wb");
    gzwrite(out, _text.data(), unsigned(_text.size()));
    gzclose(out);
}

} // namespace

TEST(FileUtilsNames, Extension)
{
    // The last "." counts even inside a folder name, so callers that want a file's extension have
    // to look for a "/" in the result.
    EXPECT_EQ(FileUtils::GetExtension("a.b/c"), "b/c");
    EXPECT_EQ(FileUtils::GetExtension("name"), "");
    EXPECT_EQ(FileUtils::GetExtension("x.tar.gz"), "gz");
}

TEST(FileUtilsFiles, CrcReadWriteCopyAndList)
{
    TempFolders folders;
    TempFolders::Put(folders.Documents() / "check.txt", "123456789");
    TempFolders::Put(folders.Documents() / "empty.txt", "");
    // The standard check value of CRC-32 for the digits 1 to 9, so another polynomial or bit order
    // would show here.
    EXPECT_EQ(FileUtils::GetFileCrc32("check.txt"), 0xCBF43926u);
    // An empty file and a missing one both give 0, so the result alone cannot tell them apart.
    EXPECT_EQ(FileUtils::GetFileCrc32("empty.txt"), 0u);
    EXPECT_EQ(FileUtils::GetFileCrc32("missing.txt"), 0u);

    char* buffer = nullptr;
    // Starts at a wrong value, so that a size left unset fails the check below.
    size_t size = 99;
    ASSERT_TRUE(FileUtils::ReadTextFile("empty.txt", buffer, size));
    EXPECT_EQ(size, 0u);
    // Even an empty file gets a buffer of its own, for the 0 byte, and it has to be deleted.
    EXPECT_EQ(buffer[0], '\0');
    delete[] buffer;
    EXPECT_FALSE(FileUtils::ReadFile("missing.txt", buffer, size));

    // Neither "deep" nor "er" exists yet, so the copy has to make both.
    EXPECT_TRUE(FileUtils::CopyFile("check.txt", "ram://deep/er/copy.txt"));
    EXPECT_EQ(TempFolders::Get(folders.Documents() / "deep/er/copy.txt"), "123456789");
    EXPECT_FALSE(FileUtils::CopyFile("missing.txt", "ram://x.txt"));

    std::vector<std::string> paths;
    ASSERT_TRUE(FileUtils::ListDirectory("ram://deep/er/", paths));
    // The folder text is put before each name as given, scheme included, so the results can go
    // straight back into the other helpers.
    EXPECT_EQ(paths, (std::vector<std::string>{"ram://deep/er/copy.txt"}));
    EXPECT_TRUE(FileUtils::DeleteDirectoryContents("ram://deep/er/"));
    EXPECT_FALSE(FileUtils::FileExists("ram://deep/er/copy.txt"));
    EXPECT_FALSE(FileUtils::DeleteDirectoryContents("ram://none/"));
    EXPECT_FALSE(FileUtils::DeleteFile("missing.txt"));
}

TEST(FileUtilsReplace, ReplacesWholeKeepsTheOldFileAsBackupAndIsPrivate)
{
    TempFolders folders;
    const std::filesystem::path file = folders.Documents() / "saves/profile.enc";
    ASSERT_TRUE(FileUtils::ReplaceFile("saves/profile.enc", "first", 5, true));
    EXPECT_EQ(TempFolders::Get(file), "first");
    // With no old file there is nothing to back up, and that must not make the first save fail.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".bak"));
    // The mask leaves only the permission bits, which must be exactly read and write for the
    // owner.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // A temporary file left by a crash before its rename is simply written over.
    TempFolders::Put(file.string() + ".tmp", "half a fil");
    // Names the same file as the plain path did, so the bytes of the first save become the backup.
    ASSERT_TRUE(FileUtils::ReplaceFile("ram://saves/profile.enc", "second", 6, true));
    EXPECT_EQ(TempFolders::Get(file), "second");
    EXPECT_EQ(TempFolders::Get(file.string() + ".bak"), "first");
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    // Zero bytes are a valid new content. Without _keepBackup the existing backup is neither
    // renewed nor removed, so it still holds the first save, not the second.
    ASSERT_TRUE(FileUtils::ReplaceFile("saves/profile.enc", "", 0, false));
    EXPECT_EQ(TempFolders::Get(file), "");
    EXPECT_EQ(TempFolders::Get(file.string() + ".bak"), "first");
    ASSERT_TRUE(FileUtils::ReplaceFile("cache://c.txt", "cached", 6, false));
    EXPECT_EQ(TempFolders::Get(folders.Caches() / "c.txt"), "cached");
}

TEST(FileUtilsReplace, AFailedWriteLeavesTheOldFile)
{
    TempFolders folders;
    TempFolders::Put(folders.Documents() / "kept.txt", "old");
    // The temporary name is taken by a folder, so the new bytes cannot be written.
    std::filesystem::create_directories(folders.Documents() / "kept.txt.tmp");
    EXPECT_FALSE(FileUtils::ReplaceFile("kept.txt", "new", 3, true));
    EXPECT_EQ(TempFolders::Get(folders.Documents() / "kept.txt"), "old");
    // The failure comes at the temporary file, before the old file is touched, so no backup may
    // appear either.
    EXPECT_FALSE(std::filesystem::exists(folders.Documents() / "kept.txt.bak"));
}

TEST(FileUtilsGzip, UnpacksBesideItselfAndRemovesThePackedFile)
{
    TempFolders folders;
    // Equal letters pack to a small fraction of their size, so the output is far larger than the
    // input file.
    const std::string text(30000, 'q');
    PutGzip(folders.Caches() / "pack.json.gz", text);
    EXPECT_TRUE(FileUtils::UnpackGzFile("cache://pack.json.gz"));
    EXPECT_EQ(TempFolders::Get(folders.Caches() / "pack.json"), text);
    EXPECT_FALSE(std::filesystem::exists(folders.Caches() / "pack.json.gz"));

    EXPECT_FALSE(FileUtils::UnpackGzFile("cache://missing.gz"));
    // A failed open must not leave an empty target behind.
    EXPECT_FALSE(std::filesystem::exists(folders.Caches() / "missing"));
}

TEST(FileUtilsGzip, NeverDestroysItsOwnInput)
{
    TempFolders folders;
    // No extension: the target would be the input itself.
    PutGzip(folders.Caches() / "noext", "data");
    EXPECT_FALSE(FileUtils::UnpackGzFile("cache://noext"));
    EXPECT_TRUE(std::filesystem::exists(folders.Caches() / "noext"));
    // The only "." is in a folder name.
    PutGzip(folders.Caches() / "noext", "data");
    // Cutting at the last "." would turn "v1.0/file" into the target "v1", so a dot before the
    // last slash must not count as an extension.
    std::filesystem::create_directories(folders.Caches() / "v1.0");
    PutGzip(folders.Caches() / "v1.0/file", "data");
    EXPECT_FALSE(FileUtils::UnpackGzFile("cache://v1.0/file"));
    EXPECT_TRUE(std::filesystem::exists(folders.Caches() / "v1.0/file"));
    // Corrupt packed data: the input stays, no half-written target is left.
    std::string packed = TempFolders::Get(folders.Caches() / "noext");
    // A gzip file ends with four bytes of CRC and four of length, so the sixth byte from the end
    // lies in the CRC. The data still unpacks in full and the error shows only at the end, when
    // output may already have been written.
    packed[packed.size() - 6] ^= 0x55; // the CRC
    TempFolders::Put(folders.Caches() / "bad.txt.gz", packed);
    EXPECT_FALSE(FileUtils::UnpackGzFile("cache://bad.txt.gz"));
    EXPECT_TRUE(std::filesystem::exists(folders.Caches() / "bad.txt.gz"));
    EXPECT_FALSE(std::filesystem::exists(folders.Caches() / "bad.txt"));
}

TEST(FileUtilsGzip, KeepsTheOldTargetWhenTheDataIsNotWhatItShouldBe)
{
    TempFolders folders;
    // A path without scheme unpacks in Documents, where the file layer wrote it.
    PutGzip(folders.Documents() / "map.dat.cmp", std::string(5000, 'm'));
    // Exactly 5000 bytes pass a cap of 5000; the first case below is one byte over. The call also
    // shows that the extension need not be "gz".
    EXPECT_TRUE(FileUtils::UnpackGzFile("map.dat.cmp", 5000));
    EXPECT_EQ(TempFolders::Get(folders.Documents() / "map.dat"), std::string(5000, 'm'));

    // zlib's gz reading functions hand plain bytes through unchanged and take an empty file as no
    // data, so the last two cases would look like successes without a check for gzip data.
    const struct {
        const char* what;
        bool gzip;
        std::string bytes;
    } cases[] = {{"more than the cap", true, std::string(5001, 'n')}, {"not gzip at all", false, "plain bytes"},
                 {"empty", false, ""}};
    for (const auto& c : cases) {
        if (c.gzip)
            PutGzip(folders.Documents() / "map.dat.cmp", c.bytes);
        else
            TempFolders::Put(folders.Documents() / "map.dat.cmp", c.bytes);
        EXPECT_FALSE(FileUtils::UnpackGzFile("map.dat.cmp", 5000)) << c.what;
        EXPECT_EQ(TempFolders::Get(folders.Documents() / "map.dat"), std::string(5000, 'm')) << c.what;
        EXPECT_TRUE(std::filesystem::exists(folders.Documents() / "map.dat.cmp")) << c.what;
        // Only the old target and the packed file may be there; a temporary file left behind would
        // make it three.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders.Documents()),
                                std::filesystem::directory_iterator()),
                  2)
            << c.what;
    }
}

TEST(FileUtilsJson, LoadSaveAndLimits)
{
    TempFolders folders;
    TempFolders::Put(folders.Documents() / "c.json", "// settings\n{\"a\": 1 /* one */}");
    TempFolders::Put(folders.Documents() / "bad.json", "{\"a\": }");
    // The brackets match, so only the nesting limit turns this text down; a recursive parser
    // without one could run out of stack.
    TempFolders::Put(folders.Documents() / "deep.json", std::string(100000, '[') + std::string(100000, ']'));
    Json::Value value;
    ASSERT_TRUE(FileUtils::LoadJsonFile("c.json", value));
    EXPECT_EQ(value["a"].asInt(), 1);
    EXPECT_FALSE(FileUtils::LoadJsonFile("bad.json", value));
    EXPECT_FALSE(FileUtils::LoadJsonFile("deep.json", value));
    EXPECT_FALSE(FileUtils::LoadJsonFile("missing.json", value));

    Json::Value saved;
    // Quote, backslash and newline have to be escaped on saving to come back the same.
    saved["text"] = "quote \" and \\ and \n";
    // Both layouts must load to the same value; the second round also writes over the file of the
    // first.
    for (bool styled : {false, true}) {
        ASSERT_TRUE(FileUtils::SaveJsonFile("ram://s.json", saved, styled));
        Json::Value loaded;
        ASSERT_TRUE(FileUtils::LoadJsonFile("ram://s.json", loaded));
        EXPECT_EQ(loaded, saved);
    }
}

TEST(FileUtilsJson, MergeIsDeepAndKeepsTargetOnlyMembers)
{
    Json::Value source;
    source["a"]["b"] = 1;
    source["c"] = 2;
    Json::Value target;
    // "a" is an object on both sides, so its members must be joined rather than one object
    // replacing the other.
    target["a"]["d"] = 3;
    target["e"] = 4;
    FileUtils::MergeJson(source, target);
    Json::Value expected;
    expected["a"]["b"] = 1;
    expected["a"]["d"] = 3;
    expected["c"] = 2;
    expected["e"] = 4;
    EXPECT_EQ(target, expected);

    // A number has no members to merge into, so the whole source takes its place.
    Json::Value number = 5;
    FileUtils::MergeJson(source, number);
    EXPECT_EQ(number, source);
}

TEST(FileUtilsJson, ANullMemberLeavesAnObjectButReplacesAPlainValue)
{
    // The same null acts by what it meets in the target: the object under "kept" stays, while the
    // number under "cleared" gives way.
    Json::Value source;
    source["kept"] = Json::Value();
    source["cleared"] = Json::Value();
    Json::Value target;
    target["kept"]["x"] = 1;
    target["cleared"] = 2;
    FileUtils::MergeJson(source, target);
    EXPECT_EQ(target["kept"]["x"], 1);
    // operator[] also gives null for a name that is absent, so this holds whether the member is
    // set to null or removed.
    EXPECT_TRUE(target["cleared"].isNull());
}
