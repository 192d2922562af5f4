#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Fuzz targets of the readers of outside data: each takes any bytes and must
// neither crash nor read or write out of bounds. They serve libFuzzer (under
// clang) and the bounded mutation loops of the tests alike.
namespace Kelvane::Tools {

// Mounts the bytes as a `.dz` archive and reads every member, seeking about.
int FuzzArchive(const uint8_t* _data, size_t _size);
// Loads the bytes as a pack file and as a nested pack blob.
int FuzzPack(const uint8_t* _data, size_t _size);
// Parses the bytes as JSON, describes a record from the tree and prints it back.
int FuzzJson(const uint8_t* _data, size_t _size);
// Loads the bytes as a level file; a level that loads must hold a whole grid.
int FuzzLevel(const uint8_t* _data, size_t _size);
// Loads the bytes as a player profile's save file, and as the text inside one
// (what loads must save and load back the same), and merges them as a cloud copy.
int FuzzSaveFile(const uint8_t* _data, size_t _size);

// Valid inputs made by our writers, for the mutation loops to start from.
std::vector<std::vector<uint8_t>> ArchiveSeeds();
std::vector<std::vector<uint8_t>> PackSeeds();
std::vector<std::vector<uint8_t>> JsonSeeds();
std::vector<std::vector<uint8_t>> LevelSeeds();
std::vector<std::vector<uint8_t>> SaveSeeds();

} // namespace Kelvane::Tools
