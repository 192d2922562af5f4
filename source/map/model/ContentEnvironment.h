#pragma once
#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

// Free bytes of the volume holding the caches folder, where content archives
// live. The setting KELVANE_CACHE_FREE_BYTES, when it holds a number, stands in
// for the volume (tests pretend a full disk with it).
uint64_t GetCacheFreeSpace();

// Seconds since 1970 as the content road reads them: the wall clock, unless a
// test set its own clock (null goes back to the wall clock).
uint32_t GetContentTime();
void SetContentClock(uint32_t (*_now)());

// A name that becomes a file name in a content folder, which clean-ups delete
// from: letters, digits, "_", "-" and "." only, not starting with ".".
bool IsPlainFileName(const std::string& _name);

} // namespace Kelvane::Fizzgrove
