// Reading a 50 MB `.dz` archive of mixed compressible data through the archive
// layer against decoding the same LZMA chunk streams straight through liblzma.
// Each iteration times both; the reported time is the archive's, and the counters
// give both throughputs and the ratio archive / direct time (near 1: the archive
// layer adds little to the decoding itself).
#include "benchmarks/QuickRun.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Quarn/ArchiveManager.h"
#include "tools/content/DzWriter.h"
#include "tools/content/LzmaChunk.h"

#include <benchmark/benchmark.h>
#include <lzma.h>

#include <chrono>
#include <fstream>
#include <random>

namespace {

using namespace Kelvane::Engine;
using Clock = std::chrono::steady_clock;
using Kelvane::Tools::DzImage;

// In the full run, five members of 10 MB each give the 50 MB that one iteration reads.
constexpr int kMemberCount = 5;
constexpr size_t kReadPiece = 64 * 1024;

// Each member's size: 10 MB (two blocks in the quick run).
size_t MemberSize()
{
    return Amount<size_t>(10u << 20, 2 * size_t(Kelvane::Tools::kDzDefaultBlockSize));
}

// Text-like runs, zeros and noise, in blocks, as content packs mix them.
std::vector<uint8_t> MixedData(uint32_t _seed)
{
    static const char kWords[] = "bubble shooter level score combo popped chain bonus ";
    // The seed fixes the whole sequence, so a member holds the same bytes in every run and timings
    // stay comparable.
    std::mt19937 random(_seed);
    std::vector<uint8_t> data(MemberSize());
    for (size_t block = 0; block < data.size(); block += 4096) {
        // Kind 0 makes noise, 1 zeros, 2 and 3 text, so about half the blocks are text. Kind 2
        // steps three letters per byte and kind 3 four, plus a random 0 to 2: at i = 20, kind 2
        // gives 60 to 62, which wraps round the 52 letters to 8 to 10, one of "hoo" in "shooter".
        const uint32_t kind = random() % 4;
        for (size_t i = block; i < std::min(data.size(), block + 4096); ++i) {
            if (kind == 0)
                data[i] = uint8_t(random());
            else if (kind == 1)
                data[i] = 0;
            else
                data[i] = uint8_t(kWords[(i * (kind + 1) + random() % 3) % (sizeof(kWords) - 1)]);
        }
    }
    return data;
}

// Keeps the packed image in memory as well as on disk, so both sides decode the same compressed
// bytes.
struct Fixture {
    Testing::TempFolders folders;
    DzImage image;
    std::vector<std::string> members;
    size_t totalBytes = 0;

    Fixture()
    {
        Kelvane::Tools::DzWriterOptions options;
        options.preset = 1;
        Kelvane::Tools::DzWriter writer(options);
        for (int i = 0; i < kMemberCount; ++i) {
            members.push_back("data/member" + std::to_string(i) + ".bin");
            writer.AddFile(members.back(), MixedData(uint32_t(i)));
            totalBytes += MemberSize();
        }
        std::string error;
        writer.Build("bench.dz", image, error);
        std::filesystem::create_directories(folders.Documents());
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the archive is registered below.
        std::ofstream(folders.Documents() / "bench.dz", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.parts[0].data()), std::streamsize(image.parts[0].size()));
        Quarn::ArchiveManager::AddArchive(String("ram://bench.dz"));
    }
};

// Built on the first call and then shared, so packing stays outside the timed loop even when the
// library calls the benchmark several times.
Fixture& GetFixture()
{
    static Fixture fixture;
    return fixture;
}

size_t ReadThroughArchive(const Fixture& _fixture, std::vector<uint8_t>& _buffer)
{
    size_t read = 0;
    for (const std::string& member : _fixture.members) {
        void* handle = Platform::File::Open(String(member.c_str()), false);
        // Each call overwrites the buffer, and zero or a negative result ends the member. A 10 MB
        // member takes at least 160 reads of 64 KB.
        for (int32_t got; (got = Platform::File::Read(_buffer.data(), int32_t(_buffer.size()), handle)) > 0;)
            read += size_t(got);
        Platform::File::Close(handle);
    }
    return read;
}

// Gives each chunk a fresh raw decoder, since each carries its own LZMA properties, and returns
// the number of bytes produced.
size_t DecodeDirectly(const Fixture& _fixture, std::vector<uint8_t>& _buffer)
{
    size_t decoded = 0;
    const std::vector<uint8_t>& archive = _fixture.image.parts[0];
    for (const Kelvane::Tools::DzChunkInfo& chunk : _fixture.image.chunks) {
        lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_properties_decode(&filters[0], nullptr, &archive[chunk.offset], 5) != LZMA_OK)
            continue; // a chunk the decoder cannot start decodes nothing
        lzma_stream stream = LZMA_STREAM_INIT;
        const lzma_ret started = lzma_raw_decoder(&stream, filters);
        // liblzma allocated these options with malloc, and the decoder no longer needs them once
        // initialised. Freeing them before the check covers both outcomes.
        free(filters[0].options);
        if (started != LZMA_OK) {
            lzma_end(&stream);
            continue;
        }
        stream.next_in = &archive[chunk.offset + Kelvane::Tools::kLzmaChunkHeaderSize];
        // The chunk's compressed size includes its header, so it must be at least the header's
        // size or this subtraction wraps.
        stream.avail_in = chunk.compressedSize - Kelvane::Tools::kLzmaChunkHeaderSize;
        size_t left = chunk.uncompressedSize;
        while (left > 0) {
            stream.next_out = _buffer.data();
            // Output is capped at what the chunk still owes: with 100 bytes left and a 64-byte
            // buffer, the calls ask for 64 and then 36.
            stream.avail_out = std::min(left, _buffer.size());
            const size_t wanted = stream.avail_out;
            const lzma_ret result = lzma_code(&stream, LZMA_RUN);
            // Counted before the result is checked, so bytes from a call that then fails still
            // enter the total.
            left -= wanted - stream.avail_out;
            if (result != LZMA_OK && result != LZMA_STREAM_END)
                break;
        }
        decoded += chunk.uncompressedSize - left;
        lzma_end(&stream);
    }
    return decoded;
}

void BM_ArchiveReadVersusDirectDecode(benchmark::State& _state)
{
    Fixture& fixture = GetFixture();
    // Both buffers are allocated once, ahead of the loop, to keep allocation out of the timings.
    std::vector<uint8_t> piece(kReadPiece);
    std::vector<uint8_t> block(Kelvane::Tools::kDzDefaultBlockSize);
    double archiveSeconds = 0;
    double directSeconds = 0;
    for (auto _ : _state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(ReadThroughArchive(fixture, piece));
        // One clock reading ends the archive's span and starts the direct one, so the two run back
        // to back under similar machine conditions.
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(DecodeDirectly(fixture, block));
        const auto end = Clock::now();
        const double archive = std::chrono::duration<double>(middle - start).count();
        archiveSeconds += archive;
        directSeconds += std::chrono::duration<double>(end - middle).count();
        _state.SetIterationTime(archive);
    }
    // Uncompressed megabytes over all iterations: 3 iterations of 50 MB make 150, and 1.5 s of
    // archive time would then show as 100 MB/s.
    const double megabytes = double(fixture.totalBytes) * double(_state.iterations()) / (1 << 20);
    _state.counters["archive_MBps"] = megabytes / archiveSeconds;
    _state.counters["liblzma_MBps"] = megabytes / directSeconds;
    _state.counters["archive/liblzma"] = archiveSeconds / directSeconds;
    _state.counters["archive_MB"] = double(fixture.image.parts[0].size()) / (1 << 20);
}

// Only the archive's time counts towards the minimum, so the real run lasts longer by the direct
// decoding.
BENCHMARK(BM_ArchiveReadVersusDirectDecode)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(MinTime(2.0));

} // namespace
