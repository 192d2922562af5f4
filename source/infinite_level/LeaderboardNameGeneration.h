#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// Display names for the endless level's leaderboard rows, made from a row's name seed: a
// prefix and a postfix word of "LeaderboardNameGeneration.json", drawn from a generator
// reseeded with the seed, so a seed gives the same name on every device. The file:
//
//   {"prefix": ["Brave", "Sleepy"], "postfix": ["Owl", "Heron", "Kingfisher"]}
//
// Postfixes are ordered by length, shortest first: the draw prefers those that keep the
// name within 17 code points (the space not counted).
namespace LeaderboardNameGeneration {

constexpr const char* kFileName = "LeaderboardNameGeneration.json";
// The name when a list is empty.
constexpr const char* kFallbackName = "Player";

// Reads the file once; false, logged, when it cannot be read (every name is then the
// fallback).
bool Load();
// The lists from a parsed file; a missing or null list stays empty.
void Read(const Json::Value& _root);
std::string GenerateName(int32_t _seed);

} // namespace LeaderboardNameGeneration
} // namespace Kelvane::Fizzgrove
