/*
 * Presents a claimed daily bonus as a chain of animations, each step started by the end of the one
 * before. Loading the layout picks the chest or the fact path from the day's quest, and playback
 * begins once the screen's transition in is done. OnAnimationFinished then compares the finished
 * node with the member pointers to choose the next step, so those pointers serve as the state of
 * the sequence. Both paths end in OnBack, which pops the screen.
 */
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/DailyBonusRewardScreen.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/Questbook/DailyBonusEngine.h"
#include "source/Questbook/Questbook.h"
#include "source/SpecialEvent/RewardUtils.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(DailyBonusRewardScreen);

namespace {

// The fade advances at half the frame time: 400 ms from clear to opaque.
constexpr float kFadeRate = 0.5f;
constexpr float kIconScale = 0.8f;
// Clear below the scaled icon's lower edge (26 px from its centre), so the amount, whatever its
// width, keeps off the icon: at 30 its top lay over the icon's corner.
const Engine::Vec2 kAmountOffset(40.0f, 38.0f);
// The fact text is created in this colour at zero alpha and recoloured with it in UpdateScreen, so
// only its alpha changes during the fade.
constexpr uint8_t kFactRed = 102;
constexpr uint8_t kFactGreen = 40;
constexpr uint8_t kFactBlue = 20;

// Does nothing for a null node or one already out of the tree. The caller's pointer is left as it
// was, so callers set it to null themselves.
void Detach(Engine::Node* _node)
{
    if (_node != nullptr && _node->GetParent() != nullptr)
        _node->RemoveFromParent();
}

// Any tier other than silver or bronze gets the default chest.
uint32_t ChestOfTier(int32_t _tier)
{
    switch (_tier) {
    case DailyBonusEngine::kTierSilver:
        return DailyBonusRewardScreen::kChestSilver;
    case DailyBonusEngine::kTierBronze:
        return DailyBonusRewardScreen::kChestBronze;
    default:
        return DailyBonusRewardScreen::kChestDefault;
    }
}

} // namespace

DailyBonusRewardScreen::DailyBonusRewardScreen() : GUIScreen(kLayoutName, ScreenId::kMenu, 0) {}

// Static because DailyBonusScreen uses it too, so both screens resolve the day in the same way.
// The profile stores quest hashes, and the book turns the current one into a quest; no
// application, book or player gives null.
const Questbook::QuestbookObject* DailyBonusRewardScreen::FindDayQuest()
{
    const Engine::Application* application = Engine::Application::s_current;
    const auto* book = application ? application->GetComponent<Questbook::QuestbookDailyRewards>() : nullptr;
    ProgressLogic& progress = ProgressLogic::GetInstance();
    if (book == nullptr || !progress.HasPlayer())
        return nullptr;
    const DailyBonusModel& bonus = progress.GetPlayer()->GetDailyBonus();
    // The index comes from the profile and is checked against the list it points into: with 7
    // encountered quests 0 to 6 are usable, while -1 or 7 give null.
    if (bonus.currentQuestIndex < 0 || size_t(bonus.currentQuestIndex) >= bonus.encounteredQuests.size())
        return nullptr;
    return book->FindQuestByHash(bonus.encounteredQuests[size_t(bonus.currentQuestIndex)]);
}

void DailyBonusRewardScreen::OnLayoutLoaded()
{
    ClientSideAnalytics::GetInstance().ShowScreen("daily_bonus_reward_screen");
    Scene* root = GetLayout();
    // The cast gives null both when the widget is missing and when it is not a Dialog, so one test
    // covers both cases.
    m_content = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("content")) : nullptr;
    if (m_content == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no dialog \"content\"").c_str());
        return;
    }
    m_okayButton = dynamic_cast<Button*>(m_content->FindWidget("okay_button"));
    if (m_okayButton != nullptr)
        m_okayButton->m_clickSignal.Connect({this, &DailyBonusRewardScreen::OnOkayClicked});
    else
        Engine::LogError((std::string(kLayoutName) + ": no button \"okay_button\" in \"content\"").c_str());
    SetOkayActive(false);
    // The placeholders only mark positions. Each is read and then taken out of the tree, so it
    // never shows beside the animation that takes its place; the position of "pig_placeholder" is
    // not kept.
    for (const char* name : {"animation_placeholder", "scroll_placeholder", "pig_placeholder"}) {
        Widget* placeholder = m_content->FindWidget(name);
        if (placeholder == nullptr)
            continue;
        // The position has to be read before the placeholder is removed. Without a transform a
        // default Vec3 is used.
        const Engine::NodeTransform* transform = placeholder->GetTransform();
        const Engine::Vec3 position = transform != nullptr ? transform->GetPosition() : Engine::Vec3();
        if (std::string(name) == "animation_placeholder")
            m_animationPosition = position;
        else if (std::string(name) == "scroll_placeholder")
            m_scrollPosition = position;
        placeholder->RemoveFromParent();
    }
    // Needs m_content and the placeholder positions set above, since the first animation is
    // created with them.
    BuildRewardAnimation();
    m_factText = nullptr;
}

// The handler is disconnected while m_okayButton still points at the button, and only then are the
// pointers dropped. The Disconnect arguments must match those given to Connect in OnLayoutLoaded.
void DailyBonusRewardScreen::OnLayoutUnloaded()
{
    ClientSideAnalytics::GetInstance().CloseScreen("daily_bonus_reward_screen");
    if (m_okayButton != nullptr)
        m_okayButton->m_clickSignal.Disconnect({this, &DailyBonusRewardScreen::OnOkayClicked});
    m_okayButton = nullptr;
    m_content = nullptr;
    ClearAnimations();
}

void DailyBonusRewardScreen::ClearAnimations()
{
    // A new animation member must be added here too, or it would keep pointing into a layout that
    // has gone.
    m_factIntro = m_factLoop = m_closing = m_chest = m_scroll = m_scrollClosing = nullptr;
    m_factText = nullptr;
}

// The screen passes itself as listener, which is how OnAnimationFinished learns of each end. Data
// and parent are checked before the node is created, and a null parent also gives null. Callers
// start playback themselves.
Engine::FlashPlayerNode* DailyBonusRewardScreen::CreateAnimation(uint32_t _assetId, int32_t _playMode,
                                                                 const Engine::Vec3& _position, Engine::Node* _parent)
{
    Engine::FlashAnimationData* data = FindTimeline(_assetId, "DailyBonusRewardScreen");
    if (data == nullptr || _parent == nullptr)
        return nullptr;
    auto* node = new Engine::FlashPlayerNode(data, _playMode, this, false);
    node->SetPosition(_position);
    _parent->AddChild(node);
    return node;
}

// Creates only the first animation of the sequence and sets m_chestMode, which OnOkayPressed later
// reads to tell the two paths apart. OnTransitionInDone starts what is built here.
void DailyBonusRewardScreen::BuildRewardAnimation()
{
    const Questbook::QuestbookObject* quest = FindDayQuest();
    if (quest == nullptr || quest->GetReward() == nullptr) {
        Engine::LogError("DailyBonusRewardScreen: the day's quest is not in the daily-rewards book");
        return;
    }
    const Questbook::Reward& reward = *quest->GetReward();
    if (reward.GetType() == "fact") {
        m_factIntro = CreateAnimation(kFactIntro, Engine::kFlashOnce, m_animationPosition, m_content);
        // Hidden until the transition in is done, so its first frame does not show while the
        // screen is still arriving.
        if (m_factIntro != nullptr)
            m_factIntro->SetVisible(false);
        m_chestMode = 0;
        return;
    }
    const Engine::Application* application = Engine::Application::s_current;
    const auto* engine = application ? application->GetComponent<DailyBonusEngine>() : nullptr;
    // Without a DailyBonusEngine component the tier falls back to kTierOther.
    const int32_t tier = engine ? engine->GetRewardTier(reward.GetType().CStr()) : DailyBonusEngine::kTierOther;
    m_chest = CreateAnimation(ChestOfTier(tier), Engine::kFlashOnce, m_animationPosition, m_content);
    m_chestMode = 1;
    if (m_chest == nullptr)
        return;
    // A negative value is raised to 0 before the cast: -5 cast directly to uint32_t would become
    // 4294967291.
    const RewardUIData shown = RewardUtils::GetRewardUIData(reward.GetType(), uint32_t(std::max(0, reward.GetValue())));
    auto* content = new Engine::Node();
    auto* picture = new Image(shown.m_iconId);
    picture->SetScale(kIconScale);
    content->AddChild(picture);
    // Fonts 0 and 1 are the language's first two sizes: no font is registered under id 0 or 1.
    auto* text = new TextLabel("pos", shown.m_text, Engine::Localization::GetFontAssetId(0), 0);
    text->SetPosition(kAmountOffset);
    content->AddChild(text);
    // The icon and amount share one parent node, so they replace the chest's "Reward" layer
    // together and the amount keeps its offset from the icon.
    m_chest->ReplaceLayerByName("Reward", content);
}

// BuildRewardAnimation creates at most one of these two, so only one path starts here.
void DailyBonusRewardScreen::OnTransitionInDone()
{
    GUIScreen::OnTransitionInDone();
    if (m_chest != nullptr)
        m_chest->Play(Engine::kFlashOnce, 0, 0.0f);
    if (m_factIntro != nullptr) {
        m_factIntro->SetVisible(true);
        m_factIntro->Play(Engine::kFlashOnce, 0, 0.0f);
    }
}

void DailyBonusRewardScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(true);
}

// The fade value advances on every update, but it is applied only while a fact text exists. A 16
// ms frame advances it by 8, and a current value of 0.5 gives alpha 127.
void DailyBonusRewardScreen::UpdateScreen(uint32_t _frameTime)
{
    m_factFade.Update(float(_frameTime) * kFadeRate);
    if (m_factText != nullptr)
        m_factText->SetColour(Engine::Colour(kFactRed, kFactGreen, kFactBlue, uint8_t(m_factFade.current * 255.0f)));
}

void DailyBonusRewardScreen::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    // Members not in use are null, so a null node would match one of them below and run the wrong
    // step.
    if (_node == nullptr)
        return;
    if (_node == m_factIntro) {
        // The loop and the scroll become siblings of the intro, which stays in the tree until okay
        // is pressed.
        Engine::Node* parent = m_factIntro->GetParent();
        m_factLoop = CreateAnimation(kFactLoop, Engine::kFlashLoop, m_animationPosition, parent);
        m_scroll = CreateAnimation(kScroll, Engine::kFlashOnce, m_scrollPosition, parent);
        for (Engine::FlashPlayerNode* node : {m_factLoop, m_scroll})
            if (node != nullptr)
                node->Play(node == m_factLoop ? Engine::kFlashLoop : Engine::kFlashOnce, 0, 0.0f);
        // Without its scroll art the fact cannot be shown; okay still lets the player on.
        if (m_scroll == nullptr)
            SetOkayActive(true);
    } else if (_node == m_scroll) {
        // The quest is looked up again as no pointer to it is kept. If it is not found, the scroll
        // stays without text and okay is still enabled.
        if (const Questbook::QuestbookObject* quest = FindDayQuest(); quest && quest->GetReward()) {
            m_factText = new TextLabel("factText", Engine::Localization::GetText(quest->GetReward()->GetStringValue()),
                                       Engine::Localization::GetFontAssetId(1), 0);
            // Starts fully clear, so the text cannot flash at full strength before UpdateScreen
            // first sets its alpha.
            m_factText->SetColour(Engine::Colour(kFactRed, kFactGreen, kFactBlue, uint8_t(0)));
            m_scroll->AddChild(m_factText);
            // Restarts the fade from clear and clears the finished flag along with it, since the
            // value has been updated since the screen opened.
            m_factFade.current = 0.0f;
            m_factFade.target = 1.0f;
            m_factFade.finished = false;
        }
        SetOkayActive(true);
    } else if (_node == m_chest) {
        SetOkayActive(true);
    } else if (_node == m_scrollClosing) {
        // The loop keeps running while the scroll closes and is removed only now, as the closing
        // animation takes its position.
        Detach(m_factLoop);
        m_factLoop = nullptr;
        m_closing = CreateAnimation(kClosing, Engine::kFlashOnce, m_animationPosition, m_scrollClosing->GetParent());
        if (m_closing != nullptr)
            m_closing->Play(Engine::kFlashOnce, 0, 0.0f);
        else
            OnBack("");
    } else if (_node == m_closing) {
        OnBack("");
    }
}

void DailyBonusRewardScreen::OnOkayPressed()
{
    if (m_chestMode == 1) {
        OnBack("");
        return;
    }
    // The open scroll must go before the closing one is placed at the same position, or both would
    // show. Its text is a child of the scroll and leaves with it, so m_factText is cleared to stop
    // UpdateScreen recolouring it.
    Detach(m_factIntro);
    Detach(m_scroll);
    m_factIntro = m_scroll = nullptr;
    m_factText = nullptr;
    m_scrollClosing = CreateAnimation(kScrollClosing, Engine::kFlashOnce, m_scrollPosition, m_content);
    if (m_scrollClosing != nullptr)
        m_scrollClosing->Play(Engine::kFlashOnce, 0, 0.0f);
    else
        OnBack("");
}

void DailyBonusRewardScreen::OnOkayClicked(const Engine::String& /*_source*/)
{
    // Deactivated before the press is handled: a second press while the scroll closes would create
    // another closing scroll.
    SetOkayActive(false);
    OnOkayPressed();
}

void DailyBonusRewardScreen::SetOkayActive(bool _active)
{
    if (m_okayButton != nullptr)
        m_okayButton->SetTouchEnabled(_active);
}

} // namespace Kelvane::Fizzgrove
