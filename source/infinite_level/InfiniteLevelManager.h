#pragma once
#include "engine/Application/AppComponent.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kelvane::Fizzgrove {

// The application component of the endless level mode. So far the list of
// generated levels the current run plays, by level name, which the board's
// set-up reads as its pages; the mode's data, rewards and leaderboards come
// with the mode.
class InfiniteLevelManager : public Engine::AppComponent {
    KELVANE_CLASS(InfiniteLevelManager, AppComponent)

public:
    const std::vector<std::string>& GetLevelNames() const { return m_levelNames; }
    void SetLevelNames(std::vector<std::string> _names) { m_levelNames = std::move(_names); }
    // An endless level's run starts with its set-up and ends with its teardown.
    void StartLevelRun() {}
    void EndLevelRun() {}
    // The shots an endless level starts with; 0 keeps the level file's.
    int32_t GetShotCount() const { return m_shotCount; }
    void SetShotCount(int32_t _shots) { m_shotCount = _shots; }

private:
    std::vector<std::string> m_levelNames;
    int32_t m_shotCount = 0;
};

} // namespace Kelvane::Fizzgrove
