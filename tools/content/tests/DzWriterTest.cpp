/*
 * Builds archives in memory and checks member names, table contents and chunk data. Chunks are
 * decoded by liblzma directly instead of by the project's own code, so an error shared by a writer
 * and its reader cannot hide. The split case checks how chunks are spread over numbered parts.
 */
#include "tools/content/DzWriter.h"
#include "tools/content/LzmaChunk.h"
#include "tools/content/tests/LittleEndian.h"

#include <gtest/gtest.h>
#include <lzma.h>

using namespace Kelvane::Tools;
using Kelvane::Tools::Testing::U32At;

namespace {

// Decodes a chunk the way the engine does: raw LZMA1 from the 5 property bytes,
// stopping at the size the chunk table gives.
std::vector<uint8_t> DecodeRaw(const uint8_t* _chunk, size_t _size, size_t _outSize)
{
    // liblzma reads the filter list up to the LZMA_VLI_UNKNOWN entry.
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    EXPECT_EQ(lzma_properties_decode(&filters[0], nullptr, _chunk, 5), LZMA_OK);
    lzma_stream stream = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_raw_decoder(&stream, filters), LZMA_OK);
    // With no allocator given, liblzma takes the options from malloc, and the caller has to free
    // them once the decoder is set up.
    free(filters[0].options);
    std::vector<uint8_t> out(_outSize);
    stream.next_in = _chunk + kLzmaChunkHeaderSize;
    stream.avail_in = _size - kLzmaChunkHeaderSize;
    stream.next_out = out.data();
    stream.avail_out = out.size();
    // The output size ends the loop, so no end marker is needed. A damaged chunk stops early and
    // returns fewer bytes, which the caller's comparison then catches.
    while (stream.avail_out > 0 && stream.avail_in > 0) {
        lzma_ret result = lzma_code(&stream, LZMA_RUN);
        if (result != LZMA_OK)
            break;
    }
    out.resize(out.size() - stream.avail_out);
    lzma_end(&stream);
    return out;
}

std::vector<uint8_t> Pattern(size_t _size)
{
    // i * 7 repeats every 256 bytes, and i >> 9 changes the pattern every 512, so the data
    // compresses but chunks joined in the wrong order do not match.
    std::vector<uint8_t> data(_size);
    for (size_t i = 0; i < _size; ++i)
        data[i] = static_cast<uint8_t>((i * 7) ^ (i >> 9));
    return data;
}

} // namespace

TEST(DzWriterNames, RefusesUnsafeAndDuplicateNames)
{
    DzWriter writer;
    for (const char* bad : {"", "/abs", "\\abs", "a/../b", "..", "ram://x", "c:\\x", "dir/"})
        EXPECT_FALSE(writer.AddFile(bad, {1})) << bad;
    EXPECT_TRUE(writer.AddFile("Dir/File.txt", {1}));
    // Names that differ only in letter case or slash direction count as the same member.
    EXPECT_FALSE(writer.AddFile("dir\\file.TXT", {2}));
}

TEST(DzWriterLayout, ChunksDecodeWithTheRawLzmaDecoder)
{
    DzWriterOptions options;
    // 10000 bytes split into 4000, 4000 and 2000; with the one chunk of top.txt that makes 4.
    options.chunkSize = 4000;
    DzWriter writer(options);
    std::vector<uint8_t> data = Pattern(10000);
    ASSERT_TRUE(writer.AddFile("a/b/c.bin", data));
    ASSERT_TRUE(writer.AddFile("top.txt", {'h', 'i'}));
    DzImage image;
    std::string error;
    ASSERT_TRUE(writer.Build("x.dz", image, error)) << error;

    const std::vector<uint8_t>& archive = image.parts[0];
    ASSERT_EQ(std::string(archive.begin(), archive.begin() + 4), "DTRZ");
    EXPECT_EQ(archive[4], 2);  // files
    EXPECT_EQ(archive[6], 2);  // root and "a\b"
    ASSERT_EQ(image.chunks.size(), 4u);
    std::vector<uint8_t> joined;
    for (size_t i = 0; i < 3; ++i) {
        const DzChunkInfo& chunk = image.chunks[i];
        // Table entries are 16 bytes long and begin with the chunk's offset.
        EXPECT_EQ(U32At(archive, image.chunkTableOffset + 16 * i), chunk.offset);
        std::vector<uint8_t> piece = DecodeRaw(archive.data() + chunk.offset, chunk.compressedSize, chunk.uncompressedSize);
        joined.insert(joined.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(joined, data);
}

TEST(DzWriterLayout, SplitPartsKeepChunkDataOutOfTheArchiveFile)
{
    DzWriterOptions options;
    options.chunkSize = 1000;
    options.splitParts = true;
    // No chunk fits a one-byte limit, so each of the three (1000, 1000 and 500 bytes) gets a part
    // of its own. Part 0 is the archive file itself, which partNames leaves out.
    options.maxPartBytes = 1;
    DzWriter writer(options);
    ASSERT_TRUE(writer.AddFile("f", Pattern(2500)));
    DzImage image;
    std::string error;
    ASSERT_TRUE(writer.Build("x.dz", image, error));
    ASSERT_EQ(image.parts.size(), 4u);
    EXPECT_EQ(image.partNames, (std::vector<std::string>{"x.dz.1", "x.dz.2", "x.dz.3"}));
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(image.chunks[i].part, i + 1);
        EXPECT_EQ(image.chunks[i].offset, 0u);
    }
}
