#pragma once
#include <cstdint>

namespace Kelvane::Fizzgrove {

class WorldDataModel;
class WorldProgress;

namespace Questbook {

// What quest tests and chapters read of the game above the quest books: the world,
// the local player's progress and collected quests, and the running events. The
// application installs its implementation at start-up; without one, prerequisites
// that need the player are not met and chapters are empty.
class IQuestGameState {
public:
    virtual ~IQuestGameState() = default;

    // The game's one state, or null before the application installs it.
    static IQuestGameState* Get() { return s_current; }
    static void Set(IQuestGameState* _state) { s_current = _state; }

    virtual const WorldDataModel* GetWorld() const = 0;
    // The local player's progress tree; null when there is no profile.
    virtual WorldProgress* GetWorldProgress() const = 0;
    // The quest's reward has been collected.
    virtual bool HasCompletedQuest(uint32_t _hash) const = 0;
    virtual bool IsCandyActive() const = 0;
    // A remote or local guest-bird event runs.
    virtual bool IsGuestBirdEventRunning() const = 0;
    // The bird id of the running guest-bird event (remote first, then local); 0 for none.
    virtual int32_t GetActiveGuestBird() const = 0;

private:
    static inline IQuestGameState* s_current = nullptr;
};

} // namespace Questbook
} // namespace Kelvane::Fizzgrove
