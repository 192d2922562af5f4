/*
 * Fills the popup that shows what the tower's grand prize holds. The opener hands over the tiers
 * and the mode first, since both are read just once, when the layout loads: ShowRewards then picks
 * the one reward group that fits the number of tiers, and the mode decides between the hard header
 * and the two lines of rules. Nothing is granted here, and Play only closes the popup.
 */
#include "source/screens/ChallengeTower/ChallengeTowerGrandPrizeScreen.h"

#include "engine/Localization/Localization.h"
#include "source/SpecialEvent/CollectionRewardTier.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(ChallengeTowerGrandPrizeScreen);

namespace {

// Group n holds the icons and labels 1 to n.
constexpr const char* kGroups[] = {"reward1", "reward2", "reward3", "reward4", "reward5"};
// Each of these tables needs kMaxRewards entries, as ShowRewards indexes them by reward.
constexpr const char* kIcons[] = {"image_reward1", "image_reward2", "image_reward3", "image_reward4", "image_reward5"};
constexpr const char* kTexts[] = {"text_reward1", "text_reward2", "text_reward3", "text_reward4", "text_reward5"};

// Accepts a null parent and gives null when the node is missing or of another type, so callers
// test a single pointer.
template <class T>
T* FindInPrize(Engine::Node* _in, const char* _name)
{
    return _in != nullptr ? dynamic_cast<T*>(_in->FindDescendant(_name)) : nullptr;
}

} // namespace

ChallengeTowerGrandPrizeScreen::ChallengeTowerGrandPrizeScreen()
    : GUIScreen(kLayoutName, ScreenId::kTowerPrize, 0)
{
}

void ChallengeTowerGrandPrizeScreen::SetRewards(const std::vector<ICollectionRewardTier*>& _tiers)
{
    // Copies the pointers, not the tiers, so the tiers must live at least until the layout has
    // loaded. The test skips copying the list onto itself.
    if (&_tiers != &m_rewards)
        m_rewards = _tiers;
}

void ChallengeTowerGrandPrizeScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    if (root == nullptr)
        return;
    if (auto* banner = FindInPrize<Image>(root, "image_banner"))
        banner->SetTexture(kBannerTexture, false);
    if (auto* play = FindInPrize<Button>(root, "button_play")) {
        // Disconnecting first keeps a single connection if this runs again on the same button;
        // otherwise one press would pop two screens.
        play->m_clickSignal.Disconnect({this, &ChallengeTowerGrandPrizeScreen::OnPlayClicked});
        play->m_clickSignal.Connect({this, &ChallengeTowerGrandPrizeScreen::OnPlayClicked});
    }
    // Comes before the return for hard mode below, because both modes show their rewards.
    ShowRewards();
    if (auto* header = FindInPrize<Widget>(root, "header_hard"))
        header->SetVisible(m_isHardMode);
    if (m_isHardMode)
        return;
    // The layout's font: the style font ran these lines past the panel's edges.
    if (auto* line = FindInPrize<TextLabel>(root, "text_line1"))
        line->SetText(Engine::Localization::GetText("Complete all five levels with"), false);
    if (auto* line = FindInPrize<TextLabel>(root, "text_line2"))
        line->SetText(Engine::Localization::GetText("one life to get the reward!"), false);
}

void ChallengeTowerGrandPrizeScreen::ShowRewards()
{
    Scene* root = GetLayout();
    for (const char* name : kGroups)
        if (auto* group = FindInPrize<Widget>(root, name))
            group->SetVisible(false);
    // No group stands for none or for more than five: all stay hidden.
    if (m_rewards.empty() || m_rewards.size() > kMaxRewards)
        return;
    // Three tiers give index 2, the group "reward3", whose icons and labels 1 to 3 are then filled
    // by tiers 0 to 2.
    auto* group = FindInPrize<Widget>(root, kGroups[m_rewards.size() - 1]);
    if (group == nullptr)
        return;
    group->SetVisible(true);
    group->SetPositionY(kRewardGroupY);
    for (size_t i = 0; i < m_rewards.size(); ++i) {
        const ICollectionRewardTier& tier = *m_rewards[i];
        const RewardUIData data = RewardUtils::GetRewardUIData(tier.GetRewardId(), tier.GetAmount());
        // Searched inside the group, not from the root: the other groups use the same names, and a
        // search from the root could fill a hidden one.
        if (auto* icon = FindInPrize<Image>(group, kIcons[i]))
            icon->SetTexture(data.m_iconId, false);
        if (auto* text = FindInPrize<TextLabel>(group, kTexts[i]))
            text->SetText(data.m_text, true);
    }
}

void ChallengeTowerGrandPrizeScreen::OnPlayClicked(const Engine::String&)
{
    Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
