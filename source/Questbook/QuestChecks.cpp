// Testing quests against the game: completion, prerequisites, game events and progress.
#include "engine/Application/Application.h"
#include "source/Questbook/Evaluator.h"
#include "source/Questbook/IQuestGameState.h"
#include "source/Questbook/Questbook.h"
#include "source/Questbook/Types.h"
#include "source/map/model/WorldProgress.h"

#include <algorithm>

namespace Kelvane::Fizzgrove::Questbook {

namespace {

constexpr int32_t kWorldMap = 1;
const Engine::String kFree("Free");

// The level reached on the main map needed (strictly above) by events 2-5.
constexpr uint32_t kUnlockLevels[] = {9, 19, 23, 14};
// The guest-bird ids of events 8-17.
constexpr int32_t kGuestBirds[] = {2, 5, 7, 9, 10, 11, 12, 13, 14, 15};

// The numbers are indexes into GameEvent's name table and must stay in step with it. Events 3, 4
// and 9 to 16 have no constant here because IsMet reaches them by range.
enum eEvent : int32_t {
    kLevelCompleted = 1,
    kRainbowBubbleUnlocked = 2,
    kEagleEyeUnlocked = 5,
    kCandyActive = 6,
    kGuestBirdActive = 7,
    kTheSkeensActive = 8,
    kChristmasKarroActive = 17,
};

const WorldProgress* LocalProgress(const IQuestGameState* _state)
{
    return _state ? _state->GetWorldProgress() : nullptr;
}

} // namespace

bool GameEvent::IsMet() const
{
    // An event of no known name is read as index 0 and so passes here without a look at the game.
    // The same test keeps both table lookups below within bounds.
    if (m_type < kLevelCompleted || m_type > kChristmasKarroActive)
        return true;
    const IQuestGameState* state = IQuestGameState::Get();
    if (!state)
        return false;
    const WorldProgress* progress = LocalProgress(state);
    // A negative value is raised to 0 first, since converting -1 straight to unsigned would ask
    // for level 4294967295.
    if (m_type == kLevelCompleted)
        return progress && progress->IsLevelCompleted(kWorldMap, uint32_t(std::max(m_value, 0)));
    // Type 2 reads entry 0, so it needs more than 9 and first holds at level 10; type 5 reads
    // entry 3 and first holds at 15.
    if (m_type >= kRainbowBubbleUnlocked && m_type <= kEagleEyeUnlocked)
        return progress && progress->GetLevelReached(kWorldMap) > kUnlockLevels[m_type - kRainbowBubbleUnlocked];
    if (m_type == kCandyActive)
        return state->IsCandyActive();
    if (m_type == kGuestBirdActive)
        return state->IsGuestBirdEventRunning();
    // Types 8 to 17 are left here and map to entries 0 to 9: type 10 reads entry 2 and holds while
    // guest bird 7 is the active one.
    return state->GetActiveGuestBird() == kGuestBirds[m_type - kTheSkeensActive];
}

bool QuestUnlockRequirement::IsMet() const
{
    if (m_type == kGameEvent)
        return m_gameEvent.IsMet();
    if (m_type != kQuestCompleted)
        return true;
    // Always the main book's quest, whichever book holds this prerequisite.
    const Questbook* book = Questbook::FindMain();
    // The name is resolved to a hash because the game state records completed quests by hash. A
    // name the book lacks leaves the prerequisite unmet. The recorded completion is asked for, not
    // IsComplete, so prerequisites that name each other cannot recurse.
    const QuestbookObject* quest = book ? book->FindQuest(m_questName) : nullptr;
    const IQuestGameState* state = IQuestGameState::Get();
    return quest && state && state->HasCompletedQuest(quest->GetHash());
}

bool QuestbookObject::AreRequirementsMet() const
{
    return std::all_of(m_requirements.begin(), m_requirements.end(),
                       [](const std::unique_ptr<QuestUnlockRequirement>& _requirement) {
                           return _requirement->IsMet();
                       });
}

bool QuestbookObject::IsComplete() const
{
    // Tested ahead of the "Free" shortcut, so a free quest still waits for its prerequisites.
    if (!AreRequirementsMet())
        return false;
    if (m_difficulty == kFree)
        return true;
    // A missing evaluator is checked inside the loop, so a quest without conditions can still
    // complete. A condition of any other type is passed over.
    const Evaluator* evaluator = Evaluator::Find();
    for (const std::unique_ptr<AtomicFunction>& function : m_functions) {
        if (function->GetType() == kNumberType) {
            if (!evaluator || !evaluator->CheckNumeric(function->GetName(), function->GetRequiredNumber(),
                                                       function->GetOperator(), function->GetParams()))
                return false;
        } else if (function->GetType() == kBooleanType) {
            if (!evaluator || !evaluator->EvaluateBoolean(function->GetName(), function->GetRequiredFlag()))
                return false;
        }
    }
    return true;
}

float QuestbookObject::GetProgressFraction() const
{
    if (m_difficulty == kFree)
        return 1.0f;
    // Later conditions do not count here, so a quest with two conditions can report 1 while
    // IsComplete is still false.
    const AtomicFunction* function = GetFirstFunction();
    const Evaluator* evaluator = Evaluator::Find();
    if (!function || !evaluator)
        return 0.0f;
    if (function->GetType() == kNumberType)
        return evaluator->GetNumericProgress(function->GetName(), function->GetRequiredNumber(), function->GetParams());
    if (function->GetType() == kBooleanType)
        return evaluator->EvaluateBoolean(function->GetName(), function->GetRequiredFlag()) ? 1.0f : 0.0f;
    return 0.0f;
}

bool QuestbookObject::GetProgress(int32_t& _current, int32_t& _target) const
{
    const AtomicFunction* function = GetFirstFunction();
    if (!function)
        return false;
    if (function->GetType() == kBooleanType) {
        _current = 0;
        _target = 1;
        return true;
    }
    // Rejected before either output is written, which keeps the caller's values intact on false.
    if (function->GetType() != kNumberType)
        return false;
    const Evaluator* evaluator = Evaluator::Find();
    // Without an evaluator the call still succeeds, with 0 as the current value beside the real
    // target.
    _current = evaluator ? evaluator->EvaluateNumeric(function->GetName(), function->GetParams()) : 0;
    _target = function->GetRequiredNumber();
    return true;
}

} // namespace Kelvane::Fizzgrove::Questbook
