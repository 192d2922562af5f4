#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {

// Free bytes of the volume holding the caches folder, where content archives
// live. The setting KELVANE_CACHE_FREE_BYTES, when it holds a number, stands in
// for the volume (tests pretend a full disk with it).
uint64_t GetCacheFreeSpace();

// Seconds since 1970 as the content road reads them: the wall clock, unless a
// test set its own clock (null goes back to the wall clock).
uint32_t GetContentTime();
void SetContentClock(uint32_t (*_now)());

// Client analytics events of the content road. The analytics sit above it: the
// application sets the sender as it starts, which puts the game's common
// parameters first; without one nothing is sent.
using ContentEventParameters = std::vector<std::pair<std::string, std::string>>;
using ContentEventSender = void (*)(const std::string& _name, const ContentEventParameters& _parameters);
void SetContentEventSender(ContentEventSender _sender);
void SendContentEvent(const std::string& _name, const ContentEventParameters& _parameters);

// A name that becomes a file name in a content folder, which clean-ups delete
// from: letters, digits, "_", "-" and "." only, not starting with ".".
bool IsPlainFileName(const std::string& _name);

} // namespace Kelvane::Fizzgrove
