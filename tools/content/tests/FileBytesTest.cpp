/*
 * Writes files of chosen sizes to a temporary folder and reads them back, comparing every byte,
 * then checks that a missing file is reported as a failure.
 */
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

using namespace Kelvane::Tools;

namespace {

TEST(FileBytesTest, EveryByteComesBackWhateverTheFileSize)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("file_bytes_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Empty, one byte, either side of the 64 KiB read block, and several blocks with a tail.
    for (const size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(200003)}) {
        std::vector<uint8_t> written(size);
        // i * 7 alone repeats every 256 bytes; i / 251 makes a repeated or swapped 64 KiB block
        // differ.
        for (size_t i = 0; i < size; ++i)
            written[i] = uint8_t(i * 7 + i / 251);
        const std::string path = (folder / std::to_string(size)).string();
        ASSERT_TRUE(WriteFileBytes(path, written));
        // Starts filled, so that bytes left over from before would show, above all for the empty
        // file.
        std::vector<uint8_t> read{1, 2, 3};
        EXPECT_TRUE(ReadFileBytes(path, read)) << size;
        EXPECT_EQ(read, written) << size;
    }
    std::vector<uint8_t> read;
    EXPECT_FALSE(ReadFileBytes((folder / "missing").string(), read));
    std::filesystem::remove_all(folder);
}

} // namespace
