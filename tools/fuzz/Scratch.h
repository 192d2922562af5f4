#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace Kelvane::Tools {

// Writes the bytes as _name (which may name a subfolder) in a scratch Documents
// folder of this process (set as the file layer's folders on first use, removed
// at exit); the "ram://" path.
std::string PutScratchFile(const char* _name, const uint8_t* _data, size_t _size);

} // namespace Kelvane::Tools
