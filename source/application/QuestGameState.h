#pragma once
#include "source/Questbook/IQuestGameState.h"

namespace Kelvane::Fizzgrove {

// The game as the quest books read it: the world and local profile of the progress
// logic, and the running events. The application installs one at start-up.
class QuestGameState : public Questbook::IQuestGameState {
public:
    const WorldDataModel* GetWorld() const override;
    WorldProgress* GetWorldProgress() const override;
    bool HasCompletedQuest(uint32_t _hash) const override;
    bool IsCandyActive() const override;
    bool IsGuestBirdEventRunning() const override;
    int32_t GetActiveGuestBird() const override;
};

} // namespace Kelvane::Fizzgrove
