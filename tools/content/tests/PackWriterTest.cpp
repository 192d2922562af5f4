/*
 * Builds small packs and checks them at fixed offsets: a 16-byte header, an 8-byte table entry of
 * id and size per blob, then the blobs, each a tag, its size and the payload. The nested case
 * checks that a pack inside another is stored unchanged.
 */
#include "tools/content/PackWriter.h"
#include "tools/content/tests/LittleEndian.h"

#include <gtest/gtest.h>

using namespace Kelvane::Tools;
using Kelvane::Tools::Testing::U32At;

TEST(PackWriterLayout, HeaderTableAndBlobsPaddedToFour)
{
    PackWriter writer;
    writer.SetHeaderBytes(7, 9);
    const uint8_t odd[] = {1};          // blob of 9 bytes occupies 12
    const uint8_t even[] = {1, 2, 3, 4}; // blob of 12 bytes
    writer.AddBlob(100, MakeTypeTag("Txtr"), odd);
    writer.AddBlob(200, MakeTypeTag("TxRg"), even);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writer.Build(bytes, error));

    EXPECT_EQ(U32At(bytes, 0), 0x6B636150u);
    EXPECT_EQ(U32At(bytes, 4), bytes.size());
    EXPECT_EQ(bytes[8], 7);
    EXPECT_EQ(bytes[9], 9);
    EXPECT_EQ(bytes[10] | bytes[11] << 8, 2);
    EXPECT_EQ(U32At(bytes, 16), 100u);
    // 8 bytes of tag and size plus 1 of payload: the recorded size leaves out the padding.
    EXPECT_EQ(U32At(bytes, 20), 9u);
    EXPECT_EQ(U32At(bytes, 24), 200u);
    EXPECT_EQ(U32At(bytes, 28), 12u);
    // The tag's letters stand in reading order in the file, so as a little-endian number "Txtr"
    // has 'T' (0x54) lowest.
    EXPECT_EQ(U32At(bytes, 32), 0x72747854u);
    EXPECT_EQ(U32At(bytes, 36), 9u);
    EXPECT_EQ(bytes[40], 1);
    EXPECT_EQ(U32At(bytes, 44), 0x67527854u); // 32 + 9 rounded up to 44
    // 32 bytes of header and table, then 12 for each blob.
    EXPECT_EQ(bytes.size(), 56u);
}

TEST(PackWriterLayout, NestedPackIsTheInnerPackWhole)
{
    PackWriter inner;
    const uint8_t payload[] = {5, 6, 7};
    inner.AddBlob(1, MakeTypeTag("FlAn"), payload);
    std::vector<uint8_t> innerBytes;
    std::string error;
    ASSERT_TRUE(inner.Build(innerBytes, error));

    PackWriter outer;
    outer.AddPack(2, inner);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(outer.Build(bytes, error));
    // With a single table entry the first blob starts at 16 + 8 = 24.
    EXPECT_EQ(U32At(bytes, 20), innerBytes.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 24 + innerBytes.size()), innerBytes);
}
