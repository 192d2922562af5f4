/*
 * Checks that failed allocations and assertions stop the process with a message, and that the
 * memory routines handle overlap, null and zero sizes.
 */
#include "engine/Core/Assert.h"
#include "engine/Core/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Kelvane::Engine;

TEST(MemoryExhaustion, StopsWithAMessageInsteadOfReturningNull)
{
    // Larger than any address space: malloc must fail.
    const size_t huge = SIZE_MAX / 2;
    EXPECT_DEATH(MemAlloc(huge), "ERROR: out of memory allocating");
    void* block = MemAlloc(16);
    // The failure happens in a child process, so the parent's block stays valid and is freed
    // below.
    EXPECT_DEATH(MemRealloc(block, huge), "ERROR: out of memory allocating");
    MemFree(block);
}

TEST(MemoryRoutines, CopyMoveAndSetFollowTheCLibrary)
{
    char text[] = "abcdef";
    // Source and destination overlap; a plain forward copy would repeat the first 'a'.
    MemMove(text + 1, text, 4);
    EXPECT_STREQ(text, "aabcdf");
    MemSet(text, 'z', 2);
    EXPECT_STREQ(text, "zzbcdf");
    EXPECT_EQ(MemCopy(text, nullptr, 0), text);
    void* grown = MemRealloc(nullptr, 8);
    ASSERT_NE(grown, nullptr);
    MemFree(grown);
    MemFree(nullptr);
}

TEST(AssertFailure, NamesSourceAndLine)
{
    EXPECT_DEATH(KELVANE_ASSERT(1 == 2, "Engine/Collections/Map"), "ASSERT: Engine/Collections/Map:[0-9]+");
}
