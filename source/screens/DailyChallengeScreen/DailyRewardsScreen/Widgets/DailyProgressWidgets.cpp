/*
 * Turns the player's daily bonus state into what one day cell shows. A refresh finds the cell's
 * parts, hides them all, then shows either the tick or the prize, with the day number. The prize
 * is reached in steps: the day index gives a hash, the hash a quest in the daily rewards book, the
 * quest a reward, and the reward's string value a picture. The last day's version runs the common
 * refresh first and then handles a label of its own. Both need a player to be present.
 */
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/Widgets/DailyProgressWidgets.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "source/Questbook/DailyBonusEngine.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

void Hide(Engine::Node* _node)
{
    if (_node)
        _node->SetVisible(false);
}

// No application or no book also gives null, so Refresh treats these like a hash the book does not
// hold.
const Questbook::QuestbookObject* FindDailyReward(uint32_t _hash)
{
    const Engine::Application* application = Engine::Application::s_current;
    const auto* book = application ? application->GetComponent<Questbook::QuestbookDailyRewards>() : nullptr;
    return book ? book->FindQuestByHash(_hash) : nullptr;
}

uint32_t PrizePicture(const Engine::String& _stringValue)
{
    if (_stringValue == "fact")
        return DailyProgressWidgets::kFactPrize;
    const Engine::Application* application = Engine::Application::s_current;
    const auto* engine = application ? application->GetComponent<DailyBonusEngine>() : nullptr;
    // Without an engine the tier is 0. Tiers 0 to 2 pick their own picture; any other, such as 3
    // or -1, falls back to the first, which keeps the index inside the table.
    const int32_t tier = engine ? engine->GetRewardTier(_stringValue.CStr()) : 0;
    return tier >= 0 && tier < 3 ? DailyProgressWidgets::kPrizeByTier[tier] : DailyProgressWidgets::kPrizeByTier[0];
}

} // namespace

void DailyProgressWidgets::Refresh(Engine::Node* _cell, int32_t _dayIndex)
{
    m_prizeImage = _cell->FindDescendant("prize_image");
    m_tick = _cell->FindDescendant("tick");
    m_dayText = _cell->FindDescendant("text_day");
    // Hiding everything first lets a cell be refreshed again: a day that showed its prize before
    // and is now claimed must not keep the picture beside the tick.
    Hide(m_prizeImage);
    Hide(m_tick);
    Hide(m_dayText);

    const DailyBonusModel& bonus = ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus();
    // With currentQuestIndex 3 and consumedIndex 3, days 0 to 2 are ticked by the first test and
    // day 3 by the second, while day 4 goes on to its prize.
    if (_dayIndex < bonus.currentQuestIndex || _dayIndex == bonus.consumedIndex) {
        if (m_tick)
            m_tick->SetVisible(true);
        ShowDayText(_dayIndex);
        return;
    }

    // The range is checked before indexing. A day outside the list gets hash 0, skips the book and
    // ends in the logged case below.
    const bool listed = _dayIndex >= 0 && size_t(_dayIndex) < bonus.encounteredQuests.size();
    const uint32_t hash = listed ? bonus.encounteredQuests[size_t(_dayIndex)] : 0;
    const Questbook::QuestbookObject* quest = listed ? FindDailyReward(hash) : nullptr;
    const Questbook::Reward* reward = quest ? quest->GetReward() : nullptr;
    if (!reward) {
        // Bad data must not take the screen down: the day shows without a prize.
        Engine::LogError(("daily rewards: day " + std::to_string(_dayIndex) + " names reward "
                          + std::to_string(hash) + ", which the daily rewards book does not hold")
                             .c_str());
        ShowDayText(_dayIndex);
        return;
    }
    if (Engine::IsInstanceOf<Image>(m_prizeImage))
        static_cast<Image*>(m_prizeImage)->SetTexture(PrizePicture(reward->GetStringValue()), true);
    if (m_prizeImage)
        m_prizeImage->SetVisible(true);
    ShowDayText(_dayIndex);
}

// Day indices count from 0 and the label from 1, so index 0 reads "1".
void DailyProgressWidgets::ShowDayText(int32_t _dayIndex)
{
    if (!m_dayText)
        return;
    // The layout's font: the style's is a heading's, too tall for the tile under the prize.
    if (Engine::IsInstanceOf<TextLabel>(m_dayText))
        static_cast<TextLabel*>(m_dayText)->SetText(std::to_string(_dayIndex + 1).c_str(), false);
    m_dayText->SetVisible(true);
}

void FinalDayProgressWidgets::Refresh(Engine::Node* _cell, int32_t _dayIndex)
{
    // The base call must come first, since it sets m_dayText to "text_day" and would overwrite the
    // pointer set next. That label stays as the base left it.
    DailyProgressWidgets::Refresh(_cell, _dayIndex);
    m_dayText = _cell->FindDescendant("text_last_day");
    Hide(m_dayText);
    // Days done: every one up to the last claimed.
    const DailyBonusModel& bonus = ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus();
    // Only the last claimed day counts here, not the current quest. With consumedIndex 5, day 5
    // returns with its label hidden and day 6 reads "7".
    if (_dayIndex <= bonus.consumedIndex)
        return;
    if (Engine::IsInstanceOf<TextLabel>(m_dayText))
        static_cast<TextLabel*>(m_dayText)->SetText(std::to_string(_dayIndex + 1).c_str(), false);
    if (m_dayText)
        m_dayText->SetVisible(true);
}

} // namespace Kelvane::Fizzgrove
