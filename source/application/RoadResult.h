#pragma once
#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

class TQNPlayer;

// What a replayed run leaves in the player's profile, as one line:
// "road result: levels=<n> won=<w> stars=<s> gold=<g> lives=<l> profile=<hash>". The hash
// covers the saved records that play changes (progress, stars and scores, currencies, lives,
// boosts, statistics, quests and event records) without their times or the masks and ids the
// save draws at random, so a replay of the same script gives the same line on any date.
std::string RoadResultLine(const TQNPlayer& _player, int32_t _levels, int32_t _won);

// The hash of the line: 64-bit FNV-1a over the records above, written as compact JSON.
uint64_t ComputeProfileHash(const TQNPlayer& _player);

} // namespace Kelvane::Fizzgrove
