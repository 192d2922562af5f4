#pragma once
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

// One decoration of the tower map, offset from its tile's centre in design pixels.
struct ChallengeTowerDecoration {
    int32_t tile = 0;
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    Engine::String imageName;
    uint32_t imageId = 0;
};

// The reader of one challenge folder of the tower: its "map.json" and the paths of its level
// files and tile images. The map is read once, in the constructor; levels, positions, tiles
// and decorations are derived from it on first use. Shared by the properties object and the
// tower screens through a shared pointer.
//
// map.json, the only keys read:
//   {"mapTiles": [{"txt": 1,
//                  "Lvls": {"No": [1, 2], "PX": [0, 40], "PY": [-100, 80]},
//                  "Deco": {"SrcN": ["bush.webp"], "SrcH": [123], "PX": [10], "PY": [5],
//                           "SX": [1], "SY": [1]}}]}
// Levels are numbered from 1 in tile order; decorations come from the last tile to the first.
class ChallengeTowerMapReader {
public:
    // The tiles the tower map has nodes for.
    static constexpr int32_t kFirstTile = 1;
    static constexpr int32_t kLastTile = 4;

    // Reads the map of challenge _challengeId; a negative number, a missing, empty or malformed
    // map is logged with its path and leaves the reader without levels (IsValid false).
    explicit ChallengeTowerMapReader(int32_t _challengeId);

    // The map was read and parsed.
    bool IsValid() const { return m_valid; }
    // The map file was missing or empty (its content pack not mounted yet, say), not malformed.
    bool IsMissing() const { return m_missing; }
    int32_t GetChallengeId() const { return m_challengeId; }
    uint32_t GetLevelCount();
    // Level numbers run from 1 to GetLevelCount; others are logged and answer a neutral
    // value (position 0,0, tile 0).
    Engine::Vec2 GetLevelPosition(uint32_t _level);
    int32_t GetLevelTile(uint32_t _level);
    // The game objective of the level from its file. The first call binds every tower level
    // of the world (map 9, made when missing) to this challenge's level files, so the level
    // game plays them. Out of range: 0, logged.
    int32_t GetLevelObjective(uint32_t _level);
    uint32_t GetDecorationCount();
    // Index from 0; out of range answers an empty decoration.
    ChallengeTowerDecoration GetDecoration(uint32_t _index);

    Engine::String GetMapFilePath() const;
    Engine::String GetLevelFilePath(uint32_t _level) const;
    Engine::String GetTileTexturePath(int32_t _tile) const;
    Engine::String GetLevelBackgroundPath() const;
    // The folder of challenge _challengeId, zero padded to four digits at least:
    // "locale/EN/world/map_challenge_tower/challenge_0007", ".../challenge_12345".
    static Engine::String GetFolder(int32_t _challengeId);

private:
    // Parses the map file; null when it is missing, empty or not JSON.
    std::shared_ptr<Json::Value> ReadMapData();
    const Json::Value& Tiles() const;
    bool CheckLevel(uint32_t _level, const char* _what);
    void ReadLevels();

    std::shared_ptr<Json::Value> m_document;
    int32_t m_challengeId = 0;
    uint32_t m_levelCount = 0;
    bool m_valid = false;
    bool m_missing = false;
    bool m_levelsRead = false;
    std::vector<int32_t> m_levelObjectives;
    std::vector<Engine::Vec2> m_levelPositions;
    std::vector<int32_t> m_levelTiles;
    std::vector<ChallengeTowerDecoration> m_decorations;
    bool m_decorationsRead = false;
};

} // namespace Kelvane::Fizzgrove
