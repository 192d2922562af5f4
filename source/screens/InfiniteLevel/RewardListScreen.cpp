/*
 * Fills a scrolling list with one row per weekly reward tier. Loading the layout wires the
 * continue button, loads the map art and asks the endless level's manager for the tiers and for
 * the tier of the player's current rank; BuildList then clones a row dialog per tier and FillRow
 * dresses it. FillRow works by hiding and showing the named parts of a common template, so the
 * tier's index alone decides the position label, chest and background. Without the manager the
 * list stays as laid out.
 */
#include "source/screens/InfiniteLevel/RewardListScreen.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(RewardListScreen);

namespace {

// The rows' pitch, the height of the row template.
constexpr float kTierRowHeight = 100.0f;

template <typename T>
T* FindTierWidget(Engine::Node* _in, const char* _name)
{
    return _in != nullptr ? dynamic_cast<T*>(_in->FindDescendant(_name)) : nullptr;
}

void ShowTierWidget(Engine::Node* _in, const char* _name, bool _visible)
{
    if (Engine::Node* node = _in != nullptr ? _in->FindDescendant(_name) : nullptr)
        node->SetVisible(_visible);
}

// Shows a reward's text and picture together, then writes the reward's own content into them when
// one is given.
void ShowPair(Engine::Node* _row, const char* _text, const char* _image, const RewardUIData* _reward)
{
    ShowTierWidget(_row, _text, true);
    ShowTierWidget(_row, _image, true);
    // With no reward the pair appears as it stands, so an amount that an earlier reward of the
    // tier wrote is not overwritten.
    if (_reward == nullptr)
        return;
    if (auto* label = FindTierWidget<TextLabel>(_row, _text))
        label->SetText(_reward->m_text, false);
    if (auto* icon = FindTierWidget<Image>(_row, _image))
        icon->SetTexture(_reward->m_iconId, false);
}

void FillRow(Engine::Node* _row, const std::vector<RewardUIData>& _tier, int32_t _index, bool _playersTier)
{
    // The lives pair too: a tier without lives would show the template's own text as a prize.
    for (const char* name : {"week_text_lives", "week_text_gold", "week_text_boost", "week_image_lives",
                             "week_image_gold", "week_image_boost"})
        ShowTierWidget(_row, name, false);
    // Rewards are sorted by id into three pairs of widgets, and an id that is neither lives nor
    // gold counts as a boost. Two rewards of the same kind in one tier share a pair, so the later
    // one's text and picture remain.
    for (const RewardUIData& reward : _tier) {
        if (reward.m_rewardId == "unlimitedLives") {
            ShowPair(_row, "week_text_lives", "week_image_lives", &reward);
        } else if (reward.m_rewardId == "gold" || reward.m_rewardId == "coins") {
            ShowPair(_row, "week_text_gold", "week_image_gold", &reward);
        } else {
            ShowPair(_row, "week_text_gold", "week_image_gold", nullptr);
            ShowPair(_row, "week_text_boost", "week_image_boost", &reward);
        }
    }
    // Index 0 to 2 shows the number 1 to 3, index 3 shows "Top 10" and index 4 "Top 20"; each
    // branch hides the labels and pictures that belong to the other.
    if (_index < 3) {
        if (auto* label = FindTierWidget<TextLabel>(_row, "text_position_1-3"))
            label->SetText(Engine::String::FromInt(_index + 1), false);
        for (const char* name : {"text_position_4-20", "image_position_4-10", "image_position_11-20"})
            ShowTierWidget(_row, name, false);
    } else if (_index < 5) {
        if (auto* label = FindTierWidget<TextLabel>(_row, "text_position_4-20"))
            label->SetText(_index == 3 ? "Top 10" : "Top 20", false);
        for (const char* name : {"text_position_1-3", "image_position_1-3"})
            ShowTierWidget(_row, name, false);
        // Hides the picture of the other range: index 3 loses 11-20 and keeps 4-10, index 4 the
        // reverse.
        ShowTierWidget(_row, _index == 3 ? "image_position_11-20" : "image_position_4-10", false);
    } else {
        // Only five tiers have a position label.
        for (const char* name :
             {"text_position_1-3", "image_position_1-3", "text_position_4-20", "image_position_4-10", "image_position_11-20"})
            ShowTierWidget(_row, name, false);
    }
    if (auto* chest = FindTierWidget<Image>(_row, "chest_gold")) {
        chest->SetVisible(_index < 3);
        // The index test also keeps the access inside the three entries of kChests. Without the
        // map pack the template's own chest picture stays.
        if (_index < 3 && GameHelper::IsResourcePackLoaded(GameHelper::eResourcePack_Map))
            chest->SetTexture(RewardListScreen::kChests[_index], false);
    }
    ShowTierWidget(_row, "reward_player", _playersTier);
    // The three backgrounds exclude each other: the player's tier takes reward_player whatever its
    // index, and the others alternate, index 0 with reward_box2, index 1 with reward_box1.
    ShowTierWidget(_row, "reward_box1", !_playersTier && _index % 2 == 1);
    ShowTierWidget(_row, "reward_box2", !_playersTier && _index % 2 == 0);
}

} // namespace

void RewardListScreen::OnLayoutLoaded()
{
    if (Engine::Node* back = FindPanelWidget(*this, "main", "button_back"))
        back->SetVisible(false);
    if (auto* next = dynamic_cast<Button*>(FindPanelWidget(*this, "main", "button_continue"))) {
        // Removing the handler before adding it keeps one tap from closing the screen twice after
        // a second load.
        next->m_clickSignal.Disconnect({this, &RewardListScreen::OnContinue});
        next->m_clickSignal.Connect({this, &RewardListScreen::OnContinue});
        Hud::AttachSquashPulse(next, 1000);
    }
    // The chests are map art: there already when the hub opens it from the map.
    if (!GameHelper::LoadResourcePack(GameHelper::eResourcePack_Map))
        Engine::LogError("RewardListScreen: the map pack is missing; the chests stay as laid out");
    Engine::Application* application = Engine::Application::s_current;
    auto* endless = application != nullptr ? application->GetComponent<InfiniteLevelManager>() : nullptr;
    if (endless == nullptr)
        return;
    BuildList(GetLayout(), endless->GetRewardTierUI(InfiniteLevelUtils::eRecurrence_Weekly),
              endless->GetWeeklyTierForRank(endless->GetLeaderboard().GetPlayerRank()));
}

int32_t RewardListScreen::BuildList(Scene* _root, const std::vector<std::vector<RewardUIData>>& _tiers,
                                    int32_t _playerTier)
{
    auto* pane = FindTierWidget<ScrollPane>(_root, "leaderboard_scrollpane");
    if (pane == nullptr)
        return 0;
    // A pane was found, so _root is not null here: a search below a null root gives null.
    Engine::Node* panel = _root->FindDescendant("leaderboard_player_panel");
    // The panel's own row is hidden and serves just as the measure for the width of the built
    // rows; without it the pane's view width is used.
    auto* template_ = FindTierWidget<Widget>(panel, "rewards_panel");
    if (template_ != nullptr)
        template_->SetVisible(false);
    // Old rows go first, so a second call replaces the list instead of adding to it.
    pane->RemoveAllChildren();
    const float width = template_ != nullptr ? template_->GetSize().x : pane->GetViewWidth();
    int32_t built = 0;
    for (size_t i = 0; i < _tiers.size(); ++i) {
        Dialog* row = _root->CreateDialog("leaderboard_comp");
        // The first row that cannot be created ends the list, and the returned count tells how
        // many rows stand.
        if (row == nullptr)
            break;
        pane->AddChild(row);
        // Centres the row and stacks it by its index: with a view of 600 and a width of 500, row 2
        // stands at x 50, y 200.
        row->SetPosition(Engine::Vec2((pane->GetViewWidth() - width) / 2.0f, float(i) * kTierRowHeight));
        FillRow(row, _tiers[i], int32_t(i), int32_t(i) == _playerTier);
        ++built;
    }
    // Comes after the loop, when the rows it has to fit are all in the pane.
    pane->FitContent();
    pane->SetScrollBarVisible(false);
    return built;
}

bool RewardListScreen::HandleBack()
{
    Hud::GetInstance().PopScreen();
    return true;
}

} // namespace Kelvane::Fizzgrove
