#pragma once

namespace Kelvane::Fizzgrove {

class IQuitLevelPopup;

// What the level's pause menu asks of the screen that shows the level, which sits above the HUD.
class IGameScreenSettingsCB {
public:
    virtual ~IGameScreenSettingsCB() = default;

    virtual void Pause(bool _fromSystem) = 0;
    virtual void Resume() = 0;
    // Whether the screen has a level's game, it is in its playing state, its first shot has gone.
    virtual bool HasSettingsGame() const = 0;
    virtual bool IsSettingsGamePlaying() const = 0;
    virtual bool IsSettingsGameFirstShotFired() const = 0;
    // Ends the level's game without a loss.
    virtual void EndSettingsGame() = 0;
    // The quit-level popup for the level's kind; null when the router refused it.
    virtual IQuitLevelPopup* ShowQuitLevelPopup() = 0;
};

} // namespace Kelvane::Fizzgrove
