/*
 * Hands out a list of rewards one by one from an animated chest. The chest lands, waits in a loop,
 * opens and stays open with the reward in it; OnAnimationFinished and OnButtonClicked move m_step
 * along this path, and PlayChest puts in the animation for each step. Open takes a reward off the
 * list before playing, so the list holds just those still to come. The nodes are held in shared
 * pointers until ReleaseNodes detaches and drops them, when the popup has gone or is destroyed.
 */
#include "source/screens/Rewards/ChestRewardScreen.h"

#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/audio/AudioManager.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(ChestRewardScreen);

namespace {

constexpr float kChestScale = 1.3f;
constexpr float kSparkleScale = 1.5f;
constexpr float kIconScale = 0.8f;
constexpr float kBadgeScale = 1.5f;
const Engine::Vec2 kBadgeOffset(120.0f, -40.0f);
const Engine::Vec2 kAmountOffset(40.0f, 30.0f);
// The glow fades in over 1000 ms: the fade's target is in milliseconds.
constexpr float kGlowFadeMs = 1000.0f;
constexpr float kCountUpRate = 0.005f;

// Passes over null nodes and nodes without a parent, so callers need not know whether a node was
// ever built or added.
void Detach(Engine::Node* _node)
{
    if (_node != nullptr && _node->GetParent() != nullptr)
        _node->RemoveFromParent();
}

} // namespace

ChestRewardScreen::ChestRewardScreen() : GUIScreen(kLayoutName, ScreenId::kChestReward, 0) {}

// After OnTransitionOutDone the pointers are already empty and this does nothing more.
ChestRewardScreen::~ChestRewardScreen()
{
    ReleaseNodes();
}

// Rewards are later taken from the back, so the last one in _rewards is the first to come out of
// the chest.
void ChestRewardScreen::SetRewards(const std::vector<PendingEventReward>& _rewards)
{
    m_rewards = _rewards;
}

void ChestRewardScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* content = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("content")) : nullptr;
    if (content == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no dialog \"content\"").c_str());
        return;
    }
    // The placeholder only lends its position, which the chest, the glow and the badge all use. It
    // is copied before the widget is marked for removal.
    if (Widget* placeholder = content->FindWidget("animation_placeholder")) {
        if (const Engine::NodeTransform* transform = placeholder->GetTransform())
            m_placeholder = transform->GetPosition();
        placeholder->SetRemoveAfterUpdate(true);
    }
    m_button = Engine::SharedPtr<Button>(dynamic_cast<Button*>(content->FindWidget("okay_button")));
    m_buttonLabel = Engine::SharedPtr<TextLabel>(
        m_button ? dynamic_cast<TextLabel*>(m_button->FindWidget("OKAY", true)) : nullptr);
    if (!m_button || !m_buttonLabel) {
        Engine::LogError((std::string(kLayoutName) + ": no \"okay_button\" with its label \"OKAY\"").c_str());
        return;
    }
    m_buttonLabel->SetText(Engine::Localization::GetText("OPEN"), false);
    m_step = eStep::kClosed;
}

// The button is connected only now, so clicks during the transition in have no effect on the
// chest. Without a button nothing plays.
void ChestRewardScreen::OnTransitionInDone()
{
    if (m_button) {
        m_button->m_clickSignal.Connect({this, &ChestRewardScreen::OnButtonClicked});
        m_step = eStep::kLanding;
        PlayChest(kChestLanding, Engine::kFlashOnce, false);
    }
    GUIScreen::OnTransitionInDone();
}

void ChestRewardScreen::OnTransitionOutDone()
{
    ReleaseNodes();
    m_step = eStep::kClosed;
    GUIScreen::OnTransitionOutDone();
}

void ChestRewardScreen::ReleaseNodes()
{
    // The button must be disconnected while m_button still holds it. Below, nodes are detached
    // before their pointers are emptied, as a parent would otherwise keep them. The sparkle hangs
    // in the chest's reward container and not on the screen, which is why Detach goes by each
    // node's own parent.
    if (m_button)
        m_button->m_clickSignal.Disconnect({this, &ChestRewardScreen::OnButtonClicked});
    for (Engine::Node* node : {static_cast<Engine::Node*>(m_chest.Get()), static_cast<Engine::Node*>(m_glow.Get()),
                               static_cast<Engine::Node*>(m_badge.Get()), static_cast<Engine::Node*>(m_sparkle.Get())})
        Detach(node);
    m_badge = {};
    m_countLabel = {};
    m_button = {};
    m_buttonLabel = {};
    m_glow = {};
    m_chest = {};
    m_sparkle = {};
}

// Swaps the chest for a new node playing _animation. The order sets what covers what: the glow is
// added once, before the first chest, and the badge is put back after each new one.
void ChestRewardScreen::PlayChest(uint32_t _animation, int32_t _playMode, bool _showReward)
{
    if (_animation == kChestFirstOpening || _animation == kChestNextOpening)
        AudioManager::GetInstance().PlaySound(kOpeningSound);
    // The old chest is marked and not removed at once, because OnAnimationFinished gets here from
    // that very node's callback.
    if (m_chest)
        m_chest->SetRemoveAfterUpdate(true);
    // Built on the first call and kept, starting invisible; UpdateScreen raises its alpha. If its
    // timeline is not found, the next call tries again.
    if (!m_glow) {
        if (Engine::FlashAnimationData* glow = FindTimeline(kGlow, "ChestRewardScreen")) {
            m_glow = Engine::SharedPtr<Engine::FlashPlayerNode>(
                new Engine::FlashPlayerNode(glow, Engine::kFlashLoop, nullptr, true));
            m_glow->SetPosition(m_placeholder);
            m_glow->SetScale(kChestScale);
            m_glow->SetAlpha(0.0f);
            m_glowFade.current = 0.0f;
            m_glowFade.target = kGlowFadeMs;
            m_glowFade.finished = false;
            AddChild(m_glow.Get());
        }
    }
    m_chest = {};
    if (Engine::FlashAnimationData* chest = FindTimeline(_animation, "ChestRewardScreen")) {
        m_chest = Engine::SharedPtr<Engine::FlashPlayerNode>(new Engine::FlashPlayerNode(chest, _playMode, this, false));
        m_chest->SetPosition(m_placeholder);
        m_chest->SetScale(kChestScale);
        AddChild(m_chest.Get());
    }
    UpdateCountBadge();
    // The reward goes into the chest's layer before playback starts, so the animation does not
    // begin with the layer's own content.
    if (_showReward)
        ShowReward();
    if (m_chest)
        m_chest->Play(_playMode, 0, 0.0f);
}

void ChestRewardScreen::UpdateCountBadge()
{
    if (!m_badge) {
        m_badge = Engine::SharedPtr<Image>(new Image(kBadge));
        // The language's smallest font: no font is registered under id 0.
        m_countLabel
            = Engine::SharedPtr<TextLabel>(new TextLabel("pos", "", Engine::Localization::GetFontAssetId(0), 0));
        m_badge->AddChild(m_countLabel.Get());
        m_badge->SetPosition(Engine::Vec2(m_placeholder.x + kBadgeOffset.x, m_placeholder.y + kBadgeOffset.y));
        m_badge->SetScale(kBadgeScale);
    }
    // Again on top of the chest just added.
    Detach(m_badge.Get());
    AddChild(m_badge.Get());
    // The count leaves out the reward on show: with three rewards it reads 3 while the chest lands
    // and waits, and 2 once the first is opening.
    m_countLabel->SetText(std::to_string(m_rewards.size()).c_str(), false);
    const float width = m_countLabel->MeasureText().x;
    // Centres the number by moving it left by half its width and 2 more: a width of 40 gives -22.
    m_countLabel->SetPosition(Engine::Vec2(-(width * 0.5f) - 2.0f, 0.0f));
}

// Runs twice for a reward, once for the opening chest and once for the open one, since each is a
// new node with its own "Reward" layer. The list is empty once the last reward is taken, which
// turns the button's label to "OKAY".
void ChestRewardScreen::ShowReward()
{
    if (m_buttonLabel)
        m_buttonLabel->SetText(Engine::Localization::GetText(m_rewards.empty() ? "OKAY" : "NEXT"), false);
    if (!m_chest)
        return;
    auto* container = new Engine::Node();
    if (!m_sparkle) {
        if (Engine::FlashAnimationData* sparkle = FindTimeline(kSparkle, "ChestRewardScreen")) {
            m_sparkle = Engine::SharedPtr<Engine::FlashPlayerNode>(
                new Engine::FlashPlayerNode(sparkle, Engine::kFlashLoop, nullptr, true));
            m_sparkle->SetScale(kSparkleScale);
        }
    }
    if (m_sparkle) {
        // One sparkle serves every reward, so it must leave the previous chest's container before
        // it joins the new one.
        Detach(m_sparkle.Get());
        container->AddChild(m_sparkle.Get());
    }
    // A negative amount is raised to 0 before the cast, as -1 would turn into 4294967295.
    const RewardUIData shown =
        RewardUtils::GetRewardUIData(m_current.rewardName, uint32_t(std::max<int32_t>(0, m_current.amount)));
    auto* icon = new Image(shown.m_iconId);
    icon->SetScale(kIconScale);
    container->AddChild(icon);
    auto* text = new TextLabel("pos", shown.m_text, Engine::Localization::GetFontAssetId(0), 0);
    text->SetPosition(kAmountOffset);
    container->AddChild(text);
    m_chest->ReplaceLayerByName("Reward", container);
}

// The list must not be empty, since back() and pop_back() need an element. Open checks this first.
void ChestRewardScreen::TakeNextReward()
{
    m_current = m_rewards.back();
    m_rewards.pop_back();
}

void ChestRewardScreen::Open(uint32_t _animation)
{
    // Callers open the popup with rewards; an empty list has nothing to open.
    if (m_rewards.empty()) {
        Engine::LogError("ChestRewardScreen: no reward left to open");
        return;
    }
    // The reward must be taken before PlayChest, which shows m_current and counts what is left.
    TakeNextReward();
    m_step = eStep::kOpening;
    PlayChest(_animation, Engine::kFlashOnce, true);
}

// With two rewards, the first click opens one, the second opens the other and the third closes the
// popup. Clicks need not wait for an animation: one during the landing opens the chest at once,
// and one during an opening goes on to the next reward or closes.
void ChestRewardScreen::OnButtonClicked(const Engine::String& /*_source*/)
{
    switch (m_step) {
    case eStep::kLanding:
    case eStep::kWaiting:
        Open(kChestFirstOpening);
        return;
    case eStep::kOpening:
    case eStep::kOpen:
        if (m_rewards.empty()) {
            // The step is set before the signal and the pop, so further clicks while the popup
            // leaves do nothing.
            m_step = eStep::kClosed;
            m_closed.Emit();
            Hud::GetInstance().PopScreen(true);
        } else {
            Open(kChestNextOpening);
        }
        return;
    case eStep::kClosed:
        return;
    }
}

void ChestRewardScreen::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    // A chest that a click has already replaced may still report its end. Letting it through would
    // move the new chest's step on too early.
    if (_node == nullptr || _node != m_chest.Get())
        return;
    // The step changes before PlayChest runs. Waiting and open match neither branch, so an event
    // from their loops changes nothing.
    if (m_step == eStep::kLanding) {
        m_step = eStep::kWaiting;
        PlayChest(kChestWaiting, Engine::kFlashLoop, false);
        AudioManager::GetInstance().PlaySound(kLandedSound);
    } else if (m_step == eStep::kOpening) {
        // The open chest keeps showing the reward.
        m_step = eStep::kOpen;
        PlayChest(kChestOpen, Engine::kFlashLoop, true);
    }
}

void ChestRewardScreen::UpdateScreen(uint32_t _frameTime)
{
    // There is nothing to fade until PlayChest has built the glow.
    if (!m_glow)
        return;
    m_glowFade.Update(float(_frameTime) / kCountUpRate);
    m_glow->SetAlpha(std::min(1.0f, m_glowFade.current / kGlowFadeMs));
}

} // namespace Kelvane::Fizzgrove
