#pragma once
#include "engine/Scenegraph/Screen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class MapDescriptionLevel;

// The full screen that hosts one level and the Game that plays it. So far the
// part the Game itself uses: the level record and the quit mark.
class GameScreen : public Engine::Screen {
    KELVANE_CLASS(GameScreen, Screen)

public:
    GameScreen() : Screen(640.0f, 1040.0f, 1.0f, 0.0f, 0.0f, false) {}

    void SetLevel(MapDescriptionLevel* _level) { m_level = _level; }
    MapDescriptionLevel* GetLevel() const { return m_level; }

    // Set by the quit-level popup, read and cleared by the level.
    bool IsQuitRequested() const { return m_quitRequested; }
    void SetQuitRequested(bool _requested) { m_quitRequested = _requested; }

    // A restart plays the level again: the quit mark goes.
    void OnLevelRestarted(MapDescriptionLevel* _level, int32_t /*_gameObjective*/)
    {
        m_level = _level;
        m_quitRequested = false;
    }

private:
    MapDescriptionLevel* m_level = nullptr;
    bool m_quitRequested = false;
};

} // namespace Kelvane::Fizzgrove
