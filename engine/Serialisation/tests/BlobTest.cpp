/*
 * Checks Blob on hand-laid byte arrays, first with reads that fit and then with reads past the
 * end, and checks a new LocalDataStore. The Blob reads run in the order of the bytes, so changing
 * one read or byte shifts the ones after it.
 */
#include "engine/Serialisation/Blob.h"
#include "engine/Serialisation/LocalDataStore.h"

#include <gtest/gtest.h>

using namespace Kelvane::Engine;

TEST(BlobReads, LittleEndianValuesBehindTheHead)
{
    const uint8_t bytes[] = {'T', 'x', 't', 'r', 30, 0, 0, 0,
                             0x34, 0x12, 0x80, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF,
                             0x00, 0x00, 0xC0, 0x3F, 'h', 'i', 0, 0, 9};
    Blob blob(bytes, sizeof(bytes));
    uint16_t u16 = 0;
    bool flag = false;
    uint32_t u32 = 0;
    int32_t s32 = 0;
    float f32 = 0;
    String text;
    EXPECT_TRUE(blob.ReadU16(u16));
    EXPECT_EQ(u16, 0x1234);
    // The byte is 0x80: a nonzero value other than 1 still reads as true.
    EXPECT_TRUE(blob.ReadBool(flag));
    EXPECT_TRUE(flag);
    blob.ReadU32(u32);
    EXPECT_EQ(u32, 0x12345678u);
    blob.ReadS32(s32);
    EXPECT_EQ(s32, -1);
    blob.ReadF32(f32);
    // 1.5f is 0x3FC00000, stored as 00 00 C0 3F.
    EXPECT_EQ(f32, 1.5f);
    EXPECT_EQ(blob.ReadString(text), 2u);
    EXPECT_STREQ(text.CStr(), "hi");
    const uint8_t* before = blob.GetCursor();
    EXPECT_EQ(blob.Skip(0), before);
    // An empty string also returns 0, but it consumes its NUL and sets no overrun, unlike a failed
    // read.
    EXPECT_EQ(blob.ReadString(text), 0u);
    EXPECT_STREQ(text.CStr(), "");
    EXPECT_EQ(blob.GetCursor(), before + 1);
    EXPECT_FALSE(blob.HasOverrun());
}

TEST(BlobReads, ReadingPastTheEndYieldsZeroAndMarksTheBlob)
{
    const uint8_t bytes[] = {'T', 'x', 't', 'r', 11, 0, 0, 0, 1, 'a', 'b'};
    Blob blob(bytes, sizeof(bytes));
    uint16_t u16 = 7;
    EXPECT_TRUE(blob.ReadU16(u16));
    uint32_t u32 = 7;
    // Three data bytes less two leave one, too few for four. Starting from 7 shows that the 0 was
    // written.
    EXPECT_FALSE(blob.ReadU32(u32));
    EXPECT_EQ(u32, 0u);
    EXPECT_TRUE(blob.HasOverrun());
    EXPECT_EQ(blob.GetRemaining(), 0u);

    Blob unterminated(bytes, sizeof(bytes));
    String text("old");
    // Leaves 'a' and 'b' with no NUL behind them.
    unterminated.Skip(1);
    EXPECT_EQ(unterminated.ReadString(text), 0u);
    EXPECT_STREQ(text.CStr(), "");
    EXPECT_TRUE(unterminated.HasOverrun());

    // Three bytes cannot hold the eight-byte head, so the blob is overrun before any read.
    Blob tiny(bytes, 3);
    EXPECT_TRUE(tiny.HasOverrun());
    EXPECT_EQ(tiny.Skip(1), nullptr);
}

TEST(LocalDataStore, NewStoreIsEmptyWithItsTag)
{
    LocalDataStore store;
    // 0x5361444C, the bytes 'L', 'D', 'a', 'S' with the first one lowest.
    EXPECT_EQ(store.GetTypeTag(), 1398883404u);
    EXPECT_STREQ(store.GetClass()->GetName().CStr(), "LocalDataStore");
    store.Clear();
    EXPECT_EQ(store.GetValues().GetCount(), 0u);
    EXPECT_EQ(store.GetCount(), 0);
}
