#include "engine/Core/HeapPolicy.h"

#include <malloc.h>

namespace Kelvane::Engine {

namespace {

// Left to itself, glibc raises its mapping threshold to the size of every mapped block freed (up
// to 32 MB); blocks below it then come from the heap, whose freed middle stays resident. A level
// in a window grew its heap by 4 MB over 25 s of play that way while the blocks it held stayed
// level.
constexpr int kMappedBlockBytes = 128 * 1024;
// A fixed mapping threshold also fixes the top's trim threshold, at 128 KB unless set: the GL
// driver's per-frame scratch (about twenty 64 KB blocks) would then go back and be faulted in
// again every frame.
constexpr int kKeptTopBytes = 2 * 1024 * 1024;

} // namespace

void SetGameHeapPolicy()
{
    mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptTopBytes);
}

} // namespace Kelvane::Engine
