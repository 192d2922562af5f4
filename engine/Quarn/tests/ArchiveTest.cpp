/*
 * Tests archives from the outside: images are built in memory with DzWriter, written to temporary
 * folders and read back through File, the platform file calls or Archive itself. The cases cover
 * name lookup and precedence, seeking across chunk and block borders, the end of a member, data in
 * separate part files and the refusal of damaged archives. Mounts outlive the objects that request
 * them, so tests that mount do it through MountedArchives, which removes them at the end of its
 * scope.
 */
#include "engine/IO/File.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Quarn/Archive.h"
#include "engine/Quarn/ArchiveManager.h"
#include "tools/content/DzWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

using namespace Kelvane::Engine;
using namespace Kelvane::Engine::Quarn;
using Kelvane::Engine::Testing::TempFolders;
using Kelvane::Tools::DzImage;
using Kelvane::Tools::DzWriter;
using Kelvane::Tools::DzWriterOptions;
namespace PF = Kelvane::Engine::Platform::File;

namespace {

// Alternates 4096-byte runs of a repeating abcdefg, which compress well, with runs of random
// bytes, which do not. The same seed gives the same data again.
std::vector<uint8_t> Mixed(size_t _size, uint32_t _seed)
{
    std::mt19937 random(_seed);
    std::vector<uint8_t> data(_size);
    for (size_t i = 0; i < _size; ++i)
        data[i] = (i / 4096) % 2 ? uint8_t(random()) : uint8_t('a' + i % 7);
    return data;
}

std::vector<uint8_t> Text(const std::string& _text)
{
    return std::vector<uint8_t>(_text.begin(), _text.end());
}

// Part 0 goes to _path and the others beside it under the names recorded in the image, so the
// archive can be given another file name while its parts keep theirs.
void WriteImage(const std::filesystem::path& _path, const DzImage& _image)
{
    std::filesystem::create_directories(_path.parent_path());
    for (size_t i = 0; i < _image.parts.size(); ++i) {
        std::filesystem::path path = i == 0 ? _path : _path.parent_path() / _image.partNames[i - 1];
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(_image.parts[i].data()), std::streamsize(_image.parts[i].size()));
    }
}

DzImage Build(const DzWriter& _writer, const char* _name = "content.dz")
{
    DzImage image;
    std::string error;
    EXPECT_TRUE(_writer.Build(_name, image, error)) << error;
    return image;
}

// The tests count on an empty string for a path that no file or member answers.
std::string ReadMember(const char* _path)
{
    return File(String(_path)).ReadText().CStr();
}

// Mounts archives and removes them again after the test.
struct MountedArchives : TempFolders {
    std::vector<std::string> mounted;
    int32_t Mount(const std::string& _path)
    {
        int32_t result = ArchiveManager::AddArchive(String(_path.c_str()));
        // A refused archive is not recorded, so the destructor asks for the removal of mounted
        // ones alone.
        if (result == 0)
            mounted.push_back(_path);
        return result;
    }
    // Runs before the TempFolders base is destroyed, so the archives are unmounted first. The
    // result is ignored because a test may have removed an archive itself.
    ~MountedArchives()
    {
        for (const std::string& path : mounted)
            ArchiveManager::RemoveArchive(String(path.c_str()));
    }
};

} // namespace

TEST(ArchiveMembers, FoldersNamesAndCase)
{
    MountedArchives folders;
    DzWriter writer;
    writer.AddFile("x.json", Text("root"));
    writer.AddFile("locale/EN/x.json", Text("english"));
    writer.AddFile("Data\\Levels\\L1.bin", Text("level"));
    WriteImage(folders.Documents() / "dl/content.dz", Build(writer));
    ASSERT_EQ(folders.Mount("ram://dl/content.dz"), 0);
    // Opened directly as well as mounted, so members can be listed and read without File's search
    // order.
    Archive listed;
    ASSERT_EQ(listed.Open(String("ram://dl/content.dz")), 0);
    ASSERT_EQ(listed.GetFileCount(), 3u);
    // Members are listed in the order they were added, with their case kept and slashes turned
    // into backslashes.
    EXPECT_STREQ(listed.GetMemberPath(0).CStr(), "x.json");
    EXPECT_STREQ(listed.GetMemberPath(1).CStr(), "locale\\EN\\x.json");
    EXPECT_STREQ(listed.GetMemberPath(2).CStr(), "Data\\Levels\\L1.bin");

    EXPECT_EQ(ReadMember("x.json"), "root");
    // Lookup ignores case, treats both slashes alike and accepts a leading one, but needs the
    // whole folder path: locale/x.json leaves out EN and finds nothing.
    EXPECT_EQ(ReadMember("LOCALE/en/X.JSON"), "english");
    EXPECT_EQ(ReadMember("locale\\EN\\x.json"), "english");
    EXPECT_EQ(ReadMember("\\data\\levels\\l1.bin"), "level");
    EXPECT_EQ(ReadMember("locale/x.json"), "");
    EXPECT_EQ(ReadMember("levels/l1.bin"), "");
    // A scheme keeps the lookup out of the archives; a real file comes first.
    EXPECT_FALSE(File(String("ram://x.json")).Exists());
    TempFolders::Put(folders.Caches() / "x.json", "cached");
    EXPECT_EQ(ReadMember("x.json"), "cached");
    // Writes never reach an archive: the member's path is written to Documents.
    File(String("locale/EN/x.json")).Write("mine", 4); // no such folder in Documents: nothing written
    EXPECT_EQ(ReadMember("locale/EN/x.json"), "english");
    std::filesystem::create_directories(folders.Documents() / "locale/EN");
    File(String("locale/EN/x.json")).Write("mine", 4);
    EXPECT_EQ(TempFolders::Get(folders.Documents() / "locale/EN/x.json"), "mine");
    EXPECT_EQ(ReadMember("locale/EN/x.json"), "mine");
    ArchiveFile* member = listed.OpenFile(String("locale/EN/x.json"), "rb");
    ASSERT_NE(member, nullptr);
    char text[8] = {};
    // Eight bytes are asked for and seven exist; the zeroed array supplies the terminator for the
    // comparison below.
    EXPECT_EQ(listed.Read(text, 1, sizeof(text), member), 7u);
    EXPECT_STREQ(text, "english");
    listed.Close(member);
}

TEST(ArchiveMembers, TheArchiveMountedLastWins)
{
    MountedArchives folders;
    DzWriter first;
    first.AddFile("a/same.txt", Text("first"));
    first.AddFile("only-first.txt", Text("1"));
    DzWriter second;
    second.AddFile("A/SAME.txt", Text("second"));
    WriteImage(folders.Documents() / "one.dz", Build(first));
    WriteImage(folders.Documents() / "two.dz", Build(second));
    ASSERT_EQ(folders.Mount("ram://one.dz"), 0);
    ASSERT_EQ(folders.Mount("ram://two.dz"), 0);
    EXPECT_EQ(ReadMember("a/same.txt"), "second");
    EXPECT_EQ(ReadMember("only-first.txt"), "1");
    // The handle is on a member of two.dz, so removal is expected to return 2 until it is closed,
    // then 0, and 1 once the archive is no longer mounted.
    void* open = PF::Open(String("a/same.txt"), false);
    EXPECT_EQ(ArchiveManager::RemoveArchive(String("ram://two.dz")), 2);
    PF::Close(open);
    EXPECT_EQ(ArchiveManager::RemoveArchive(String("ram://two.dz")), 0);
    EXPECT_EQ(ArchiveManager::RemoveArchive(String("ram://two.dz")), 1);
    EXPECT_EQ(ReadMember("a/same.txt"), "first");
}

TEST(ArchiveReading, SeeksBackAndForthAcrossChunksAndBlocks)
{
    MountedArchives folders;
    DzWriterOptions options;
    options.chunkSize = 0x90000;  // one chunk larger than the default block
    options.preset = 1;
    DzWriter writer(options);
    const std::vector<uint8_t> big = Mixed(0x90000 * 2 + 777, 1);
    const std::vector<uint8_t> small = Mixed(50000, 2);
    writer.AddFile("big.bin", big);
    writer.AddFile("dir/small.bin", small);
    // The image is changed before it is written. Byte 13 of a 16-byte chunk record is the high
    // byte of its kinds, so clearing 0x04 there clears 0x0400, kKindSizesBuffer, and the buffer
    // keeps its 0x80000 default.
    DzImage image = Build(writer);
    // Without the buffer-sizing flag the large chunks decode in two blocks each.
    for (size_t i = 0; i < image.chunks.size(); ++i)
        image.parts[0][image.chunkTableOffset + 16 * i + 13] &= ~0x04;
    WriteImage(folders.Documents() / "seek.dz", image);
    ASSERT_EQ(folders.Mount("ram://seek.dz"), 0);

    void* bigHandle = PF::Open(String("big.bin"), false);
    void* smallHandle = PF::Open(String("dir/small.bin"), false);
    ASSERT_NE(bigHandle, nullptr);
    ASSERT_NE(smallHandle, nullptr);
    EXPECT_EQ(PF::GetSize(bigHandle), int32_t(big.size()));

    std::mt19937 random(7);
    std::vector<uint8_t> buffer(300000);
    for (int step = 0; step < 60; ++step) {
        const bool useBig = step % 3 != 0; // alternating members restart their chunks
        const std::vector<uint8_t>& data = useBig ? big : small;
        void* handle = useBig ? bigHandle : smallHandle;
        uint32_t at = random() % data.size();
        // Odd steps ask for up to 299999 bytes, long enough to cross block and chunk borders, even
        // steps for fewer than 2000.
        uint32_t length = random() % (step % 2 ? 300000 : 2000);
        ASSERT_EQ(PF::Seek(handle, int32_t(at), 0), 0);
        // Reads stop at the member's end: 1999 bytes asked for at 49000 of the 50000-byte member
        // give 1000.
        int32_t expected = int32_t(std::min<size_t>(length, data.size() - at));
        ASSERT_EQ(PF::Read(buffer.data(), int32_t(length), handle), expected) << "step " << step;
        ASSERT_TRUE(std::equal(buffer.begin(), buffer.begin() + expected, data.begin() + at)) << "step " << step;
        EXPECT_EQ(PF::Tell(handle), int32_t(at) + expected);
    }
    // The last argument is the origin: 0 the start, 1 the current position, 2 the end. Stepping
    // back 10 from the end must therefore yield the last ten bytes.
    PF::Seek(bigHandle, 0, 2);
    EXPECT_EQ(PF::Tell(bigHandle), int32_t(big.size()));
    PF::Seek(bigHandle, -10, 1);
    ASSERT_EQ(PF::Read(buffer.data(), 10, bigHandle), 10);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 10, big.end() - 10));
    PF::Close(bigHandle);
    PF::Close(smallHandle);
}

TEST(ArchiveReading, ElementsAndEndOfMember)
{
    TempFolders folders;
    DzWriter writer;
    writer.AddFile("ten.bin", Text("0123456789"));
    writer.AddFile("empty.bin", {});
    WriteImage(folders.Documents() / "e.dz", Build(writer));
    Archive archive;
    ASSERT_EQ(archive.Open(String("ram://e.dz")), 0);
    EXPECT_EQ(archive.OpenFile(String("ten.bin"), "wb"), nullptr);
    ArchiveFile* file = archive.OpenFile(String("ten.bin"), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[12];
    // Read counts whole elements: ten bytes hold two of four bytes, and the partial third is not
    // counted although the end is reached.
    EXPECT_EQ(archive.Read(buffer, 4, 3, file), 2u);
    EXPECT_TRUE(archive.IsAtEndOrFailed(file));
    // An unknown origin is refused with 1. Three back from the end of ten bytes is offset 7, hence
    // 789.
    EXPECT_EQ(archive.Seek(file, 0, 7), 1);
    EXPECT_EQ(archive.Seek(file, -3, 2), 0);
    EXPECT_EQ(archive.Read(buffer, 1, 3, file), 3u);
    EXPECT_EQ(std::string(buffer, 3), "789");
    // The position is 10 here, so the target is -10. The seek is still expected to return 0, and
    // the failure shows in the read that follows.
    EXPECT_EQ(archive.Seek(file, -20, 1), 0);
    EXPECT_EQ(archive.Read(buffer, 1, 1, file), 0u);
    EXPECT_TRUE(archive.IsAtEndOrFailed(file));
    archive.Close(file);

    file = archive.OpenFile(String("EMPTY.BIN"), "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(archive.Read(buffer, 1, 1, file), 0u);
    EXPECT_TRUE(archive.IsAtEndOrFailed(file));
    archive.Close(file);
}

TEST(ArchiveParts, ChunkDataInPartFilesBesideTheArchive)
{
    MountedArchives folders;
    DzWriterOptions options;
    options.chunkSize = 10000;
    options.splitParts = true;
    options.maxPartBytes = 8000;
    DzWriter writer(options);
    const std::vector<uint8_t> data = Mixed(45000, 3);
    writer.AddFile("p.bin", data);
    DzImage image = Build(writer, "split.dz");
    // At least two part files are needed, so that removing the last one below leaves another in
    // place.
    ASSERT_GT(image.parts.size(), 2u);
    WriteImage(folders.Caches() / "sub/split.dz", image);
    WriteImage(folders.Caches() / "gap/split.dz", image);
    std::filesystem::remove(folders.Caches() / "gap" / image.partNames.back());

    ASSERT_EQ(folders.Mount("cache://sub/split.dz"), 0);
    ByteArray* bytes = File(String("p.bin")).ReadAll();
    EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), data.begin(), data.end()));
    delete bytes;
    // Unmounted here so that the intact copy cannot answer for p.bin in the second half.
    ArchiveManager::RemoveArchive(String("cache://sub/split.dz"));

    // A missing part fails the read, not the mount or the process.
    ASSERT_EQ(folders.Mount("cache://gap/split.dz"), 0);
    void* handle = PF::Open(String("p.bin"), false);
    ASSERT_NE(handle, nullptr);
    std::vector<uint8_t> buffer(data.size());
    const int32_t got = PF::Read(buffer.data(), int32_t(buffer.size()), handle);
    // Data from the parts that are present still arrives, so the count is short but not zero.
    EXPECT_GT(got, 0);
    EXPECT_LT(got, int32_t(data.size()));
    PF::Close(handle);
}

TEST(ArchiveMounting, BadArchivesAreRefusedWithAResult)
{
    MountedArchives folders;
    DzWriterOptions options;
    options.splitParts = true;
    DzWriter writer(options);
    writer.AddFile("f.txt", Text("text"));
    const DzImage good = Build(writer, "abcdefgh.dz");
    const uint32_t before = ArchiveManager::GetArchiveCount();

    // Files cut short should give 2, refused contents 3. The part name case writes at size - 14
    // because abcdefgh.dz.1 and its NUL take 14 bytes; the replacement is also 13 characters long,
    // so the NUL stays in place.
    struct Case {
        const char* name;
        void (*damage)(std::vector<uint8_t>&);
        int32_t result;
    } cases[] = {
        {"magic", [](std::vector<uint8_t>& _b) { _b[0] = 'X'; }, 3},
        {"flags", [](std::vector<uint8_t>& _b) { _b[8] = 1; }, 3},
        {"no folders", [](std::vector<uint8_t>& _b) { _b[6] = 0; _b[7] = 0; }, 3},
        {"truncated header", [](std::vector<uint8_t>& _b) { _b.resize(7); }, 2},
        {"truncated names", [](std::vector<uint8_t>& _b) { _b.resize(12); }, 2},
        {"empty", [](std::vector<uint8_t>& _b) { _b.clear(); }, 2},
        // "abcdefgh.dz.1" becomes a name that climbs out of the folder.
        {"part name", [](std::vector<uint8_t>& _b) { std::memcpy(&_b[_b.size() - 14], "../../../x.dz", 13); }, 3},
    };
    for (const Case& c : cases) {
        DzImage image = good;
        c.damage(image.parts[0]);
        // Opening the output stream truncates bad.dz, so nothing of the previous case remains in
        // it.
        WriteImage(folders.Documents() / "bad.dz", image);
        EXPECT_EQ(folders.Mount("ram://bad.dz"), c.result) << c.name;
    }
    EXPECT_EQ(ArchiveManager::GetArchiveCount(), before);
}
