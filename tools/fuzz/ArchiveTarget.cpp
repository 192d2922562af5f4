/*
 * Opens arbitrary bytes as an archive and reads every member it lists, first from front to back
 * and then after several seeks. There is no expected content to compare: a run passes if it gets
 * to the end. The seed archive is made with the project's own writer.
 */
#include "engine/Quarn/Archive.h"
#include "tools/content/DzWriter.h"
#include "tools/fuzz/FuzzTargets.h"
#include "tools/fuzz/Scratch.h"

#include <random>

namespace Kelvane::Tools {

namespace {
constexpr uint32_t kReadLimit = 1u << 20; // per member, so a huge declared size stays cheap
}

int FuzzArchive(const uint8_t* _data, size_t _size)
{
    using namespace Kelvane::Engine;
    const std::string path = PutScratchFile("fuzz.dz", _data, _size);
    Quarn::Archive archive;
    if (archive.Open(String(path.c_str())) != 0)
        return 0;
    uint8_t buffer[4096];
    for (uint32_t i = 0; i < archive.GetFileCount(); ++i) {
        Quarn::ArchiveFile* file = archive.OpenFile(archive.GetMemberPath(i), "rb");
        if (!file)
            continue;
        uint32_t total = 0;
        while (total < kReadLimit) {
            const uint32_t got = archive.Read(buffer, 1, sizeof(buffer), file);
            total += got;
            if (got < sizeof(buffer))
                break;
        }
        // With 5 bytes read the offset is -3; with none it is -1, so even an empty member gets a
        // negative seek.
        archive.Seek(file, -int32_t(total / 2) - 1, 1);
        archive.Read(buffer, 3, 100, file);
        archive.Seek(file, 0, 0);
        archive.Read(buffer, 1, 100, file);
        // Five bytes is more than the "empty" and "dir/c.json" seed members hold.
        archive.Seek(file, -5, 2);
        archive.Read(buffer, 1, 10, file);
        archive.Close(file);
    }
    return 0;
}

std::vector<std::vector<uint8_t>> ArchiveSeeds()
{
    // A fixed seed gives the same archive on every run.
    std::mt19937 random(5);
    std::vector<uint8_t> mixed(9000);
    // Runs of 1000 repeating bytes alternate with 1000 random ones, so the member has parts that
    // compress well and parts that barely do.
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = i % 2000 < 1000 ? uint8_t(i % 13) : uint8_t(random());
    DzWriterOptions options;
    options.chunkSize = 2500;
    options.preset = 0;
    DzWriter writer(options);
    writer.AddFile("a.txt", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
    writer.AddFile("dir/sub/b.bin", mixed);
    writer.AddFile("dir/c.json", std::vector<uint8_t>{'{', '}'});
    writer.AddFile("empty", {});
    DzImage image;
    std::string error;
    writer.Build("seed.dz", image, error);
    return {image.parts[0]};
}

} // namespace Kelvane::Tools
