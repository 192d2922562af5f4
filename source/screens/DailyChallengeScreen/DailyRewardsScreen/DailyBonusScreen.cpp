/*
 * Shows the daily bonus cycle as a row of day tiles with the current day's quest, and lets the
 * player claim that day. Loading the layout fills the tiles, then the quest area, then chooses
 * between the claim button and the locked one. The profile's DailyBonusModel is the shared state:
 * currentQuestIndex names the day and consumedIndex tells whether it has been claimed. Claim
 * checks the quest, updates and saves the profile, and opens DailyBonusRewardScreen to present the
 * reward.
 */
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/DailyBonusScreen.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/Questbook/IconMap.h"
#include "source/Questbook/Questbook.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/DailyBonusRewardScreen.h"
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/Widgets/DailyBonusQuestWidget.h"
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/Widgets/DailyProgressWidgets.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(DailyBonusScreen);

namespace {

// A quest whose first function has this name is flagged to the quest widget through the last
// argument of SetQuest.
constexpr const char* kSocialFunction = "IsConnectedToFacebook";
// Kept in day order, because the position in this array is also the day number given to each tile:
// index 0 is "day_1".
constexpr const char* kDayCells[DailyBonusScreen::kDays] = {"day_1", "day_2", "day_3", "day_4",
                                                             "day_5", "day_6", "day_7"};

// Accepts null, so the result of FindWidget can be passed straight in and a widget absent from the
// layout is skipped.
void ShowWidget(Engine::Node* _node, bool _visible)
{
    if (_node != nullptr)
        _node->SetVisible(_visible);
}

// The node must not be null; only a missing transform is handled, with a default Vec3.
Engine::Vec3 WidgetPositionOf(const Engine::Node* _node)
{
    const Engine::NodeTransform* transform = _node->GetTransform();
    return transform != nullptr ? transform->GetPosition() : Engine::Vec3();
}

} // namespace

DailyBonusScreen::DailyBonusScreen() : GUIScreen(kLayoutName, ScreenId::kMenu, 0) {}

DailyBonusScreen::~DailyBonusScreen() = default;

void DailyBonusScreen::OnLayoutLoaded()
{
    ClientSideAnalytics::GetInstance().ShowScreen("daily_bonus_screen");
    Scene* root = GetLayout();
    Widget* background = root != nullptr ? root->FindWidget("background") : nullptr;
    // The back button is looked up inside the "background" dialog, not in "content" like the other
    // buttons.
    m_backButton = Engine::IsInstanceOf<Dialog>(background)
        ? dynamic_cast<Button*>(static_cast<Dialog*>(background)->FindWidget("button_back"))
        : nullptr;
    // Connected before the check on content and profile below, so a back button that was found
    // still works when the rest of the screen cannot be filled.
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Connect({this, &DailyBonusScreen::OnBackPressed});
    m_content = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("content")) : nullptr;
    // Everything after this point relies on both: FillQuestArea and ShowClaimOrLocked use
    // m_content or the player without testing them again.
    if (m_content == nullptr || !ProgressLogic::GetInstance().HasPlayer()) {
        Engine::LogError((std::string(kLayoutName) + ": no dialog \"content\" or no profile").c_str());
        return;
    }
    m_dayWidgets.clear();
    // A missing cell adds no entry, so a position in m_dayWidgets need not equal the day. Without
    // "day_3", for example, entry 2 belongs to day index 3.
    for (int32_t day = 0; day < kDays; ++day) {
        Widget* cell = m_content->FindWidget(kDayCells[day]);
        if (cell == nullptr)
            continue;
        // A day's tile shows its prize; only the claim button takes a press.
        if (auto* tile = dynamic_cast<Button*>(cell))
            tile->SetTouchEnabled(false);
        // The last day of the cycle has its own widget type; the shared pointer holds it through
        // the base class.
        Engine::SharedPtr<DailyProgressWidgets> widgets(day == kDays - 1 ? new FinalDayProgressWidgets()
                                                                         : new DailyProgressWidgets());
        widgets->Refresh(cell, day);
        m_dayWidgets.push_back(widgets);
    }
    FillQuestArea();
    ShowWidget(m_content->FindWidget("time_label"), false);
    m_claimButton = dynamic_cast<Button*>(m_content->FindWidget("button_purchaseLives1"));
    if (m_claimButton != nullptr)
        m_claimButton->m_clickSignal.Connect({this, &DailyBonusScreen::Claim});
    // The locked button only shows that the day is already claimed, so it takes no touches.
    m_lockedButton = dynamic_cast<Button*>(m_content->FindWidget("open_button_locked"));
    if (m_lockedButton != nullptr)
        m_lockedButton->SetTouchEnabled(false);
    if (auto* header = dynamic_cast<Image*>(m_content->FindWidget("image")))
        header->SetTexture(kHeaderTexture, true);
    // Must follow the two button lookups above, as it switches the visibility of those members.
    ShowClaimOrLocked();
}

// Handlers are disconnected while the button pointers are still set. The quest widget was added to
// the layout's tree, so here its pointer is only forgotten.
void DailyBonusScreen::OnLayoutUnloaded()
{
    ClientSideAnalytics::GetInstance().CloseScreen("daily_bonus_screen");
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Disconnect({this, &DailyBonusScreen::OnBackPressed});
    if (m_claimButton != nullptr)
        m_claimButton->m_clickSignal.Disconnect({this, &DailyBonusScreen::Claim});
    m_dayWidgets.clear();
    m_content = nullptr;
    m_backButton = m_claimButton = m_lockedButton = nullptr;
    m_questWidget = nullptr;
}

void DailyBonusScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(true);
}

void DailyBonusScreen::OnBackPressed(const Engine::String& _source)
{
    OnBack(_source);
}

// The day counts as claimed when both indices match: with currentQuestIndex 2, a consumedIndex of
// 1 shows the claim button and 2 shows the locked one. Whether the quest is complete plays no part
// here; Claim tests that.
void DailyBonusScreen::ShowClaimOrLocked()
{
    const DailyBonusModel& bonus = ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus();
    const bool claimed = bonus.consumedIndex == bonus.currentQuestIndex;
    ShowWidget(m_claimButton, !claimed);
    ShowWidget(m_lockedButton, claimed);
}

// Hides all the optional parts first and then shows only what the day's reward needs, so an early
// return leaves the rest hidden. Needs m_content and a player.
void DailyBonusScreen::FillQuestArea()
{
    for (const char* hidden : {"description_01", "description_02", "quest_widget_archetype"})
        ShowWidget(m_content->FindWidget(hidden), false);
    const DailyBonusModel& bonus = ProgressLogic::GetInstance().GetPlayer()->GetDailyBonus();
    // The index counts from 0 and the label from 1, so index 0 reads as day 1.
    if (auto* day = dynamic_cast<TextLabel*>(m_content->FindWidget("day_label")))
        day->SetText(Engine::Localization::GetText("DAY %s", Engine::String::FromInt(bonus.currentQuestIndex + 1)),
                     false);
    const Questbook::QuestbookObject* quest = DailyBonusRewardScreen::FindDayQuest();
    if (quest == nullptr) {
        // A book changed since the cycle was drawn: the day shows no quest and cannot be claimed.
        Engine::LogError("daily bonus: today's quest is not in the daily rewards book");
        return;
    }
    const Questbook::Reward* reward = quest->GetReward();
    // A fact day shows the two descriptions and has no quest widget, so m_questWidget stays unset.
    if (reward != nullptr && reward->GetType() == "fact") {
        ShowWidget(m_content->FindWidget("description_01"), true);
        ShowWidget(m_content->FindWidget("description_02"), true);
        return;
    }
    // The archetype stays hidden and supplies only the position and the parent for the real
    // widget, whose face is a separate dialog created from the layout.
    Widget* archetype = m_content->FindWidget("quest_widget_archetype");
    Scene* root = GetLayout();
    Dialog* face = root != nullptr ? root->CreateDialog("quest_widget_comp") : nullptr;
    if (archetype == nullptr || archetype->GetParent() == nullptr || face == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no \"quest_widget_archetype\" or \"quest_widget_comp\"").c_str());
        return;
    }
    const Engine::Vec3 at = WidgetPositionOf(archetype);
    m_questWidget = new DailyBonusQuestWidget("quest_widget_real", Engine::Vec2(at.x, at.y), face);
    archetype->GetParent()->AddChild(m_questWidget);
    int32_t current = 0;
    int32_t target = 0;
    // A quest with numeric progress, say 3 of 5, gets the text "3/5"; any other gets an empty
    // String.
    const bool numeric = quest->GetProgress(current, target);
    const Engine::String progress =
        numeric ? Engine::String((std::to_string(current) + "/" + std::to_string(target)).c_str()) : Engine::String();
    const Questbook::AtomicFunction* function = quest->GetFirstFunction();
    const Engine::String functionName = function != nullptr ? function->GetName() : Engine::String();
    m_questWidget->SetQuest(quest->GetName(), quest->GetTitle(), progress, functionName, quest->GetProgressFraction(),
                            functionName == kSocialFunction);
    // A day with no task would show only its title: it shows what the claim gives instead.
    if (function == nullptr && reward != nullptr) {
        // Only the amount text comes from RewardUtils; the icon comes from IconMap, and is 0 when
        // that component is absent.
        const auto* icons = Engine::Application::s_current != nullptr
            ? Engine::Application::s_current->GetComponent<Questbook::IconMap>()
            : nullptr;
        const RewardUIData shown
            = RewardUtils::GetRewardUIData(reward->GetType(), uint32_t(std::max(0, reward->GetValue())));
        m_questWidget->SetReward(icons != nullptr ? icons->GetRewardIcon(reward->GetType()) : 0, shown.m_text);
    }
}

// A press does nothing until the book reports the day's quest complete. All checks come before the
// report to analytics, so a refused press is not counted as a claim.
void DailyBonusScreen::Claim(const Engine::String& /*_source*/)
{
    const Questbook::QuestbookObject* quest = DailyBonusRewardScreen::FindDayQuest();
    const Engine::Application* application = Engine::Application::s_current;
    const auto* book = application != nullptr ? application->GetComponent<Questbook::QuestbookDailyRewards>() : nullptr;
    if (quest == nullptr || book == nullptr || !book->IsQuestComplete(quest->GetName()))
        return;
    // No HasPlayer test is needed here, because FindDayQuest returns a quest only when there is a
    // player.
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    DailyBonusModel& bonus = player->GetDailyBonus();
    // The button stays until the popup covers it: a second tap must not claim the day again.
    if (bonus.consumedIndex == bonus.currentQuestIndex)
        return;
    // A quest may have no reward; the claim still goes through and is reported with an empty type
    // and value 0.
    const Questbook::Reward* reward = quest->GetReward();
    ClientSideAnalytics::GetInstance().DailyBonusClaimed(quest->GetName(), quest->GetDifficulty(),
                                                         reward != nullptr ? reward->GetType() : Engine::String(),
                                                         reward != nullptr ? int32_t(reward->GetValue()) : 0);
    // The claim is recorded before saving, so that the saved profile contains it. A failed save is
    // only logged: the claim is not undone and the popup still opens.
    bonus.ClaimCurrentReward();
    if (!player->Save())
        Engine::LogError("daily bonus: the profile could not be saved after the claim");
    // The popup is given no quest and finds it again through FindDayQuest, so it depends on
    // currentQuestIndex still naming the claimed day when it loads.
    Hud::GetInstance().ShowPopup<DailyBonusRewardScreen>(1, false, true, true, false);
}

} // namespace Kelvane::Fizzgrove
