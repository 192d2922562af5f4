#pragma once
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/CountUpValue.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class TextLabel;

namespace Questbook {
class QuestbookObject;
}

// The popup presenting the daily bonus just claimed: a chest of the reward's tier
// with its icon and amount, or for a "fact" an opening scroll whose text fades in.
// The animations belong to the layout's tree; the screen keeps pointers it forgets
// when the layout goes. Okay is inactive until an animation allows it and is
// deactivated by its first press.
class DailyBonusRewardScreen : public GUIScreen, public Engine::FlashPlayerNode::IAnimationListener {
    KELVANE_CLASS(DailyBonusRewardScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_daily_bonus_reward.json";
    static constexpr uint32_t kChestDefault = 0xEEF502AE;
    static constexpr uint32_t kChestSilver = 0xFC7CF4EE;
    static constexpr uint32_t kChestBronze = 0xA8AF52AE;
    static constexpr uint32_t kFactIntro = 0xD755EAA9;
    static constexpr uint32_t kFactLoop = 0xBA4B4DD3;
    static constexpr uint32_t kScroll = 0x9BF19145;
    static constexpr uint32_t kScrollClosing = 0x0D79A59D;
    static constexpr uint32_t kClosing = 0x048FA539;

    DailyBonusRewardScreen();

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnTransitionInDone() override;
    void OnBack(const Engine::String& _source) override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

    // Chest: closes the popup; fact: starts the scroll closing.
    void OnOkayPressed();
    void OnOkayClicked(const Engine::String& _source);

    // The day's quest of the profile's cycle in the daily-rewards book, or null.
    static const Questbook::QuestbookObject* FindDayQuest();

    Button* GetOkayButton() const { return m_okayButton; }
    Engine::FlashPlayerNode* GetChest() const { return m_chest; }
    Engine::FlashPlayerNode* GetFactIntro() const { return m_factIntro; }
    Engine::FlashPlayerNode* GetScroll() const { return m_scroll; }
    Engine::FlashPlayerNode* GetScrollClosing() const { return m_scrollClosing; }
    Engine::FlashPlayerNode* GetClosing() const { return m_closing; }
    TextLabel* GetFactText() const { return m_factText; }

private:
    void BuildRewardAnimation();
    // A stopped animation of the asset at _position in _parent; null when the asset is missing.
    Engine::FlashPlayerNode* CreateAnimation(uint32_t _assetId, int32_t _playMode, const Engine::Vec3& _position,
                                             Engine::Node* _parent);
    void SetOkayActive(bool _active);
    void ClearAnimations();

    Button* m_okayButton = nullptr;
    Dialog* m_content = nullptr;
    Engine::FlashPlayerNode* m_factIntro = nullptr;
    Engine::FlashPlayerNode* m_factLoop = nullptr;
    Engine::FlashPlayerNode* m_closing = nullptr;
    Engine::FlashPlayerNode* m_chest = nullptr;
    Engine::FlashPlayerNode* m_scroll = nullptr;
    Engine::FlashPlayerNode* m_scrollClosing = nullptr;
    TextLabel* m_factText = nullptr;
    Engine::Vec3 m_animationPosition;
    Engine::Vec3 m_scrollPosition;
    Engine::CountUpValue m_factFade;
    int32_t m_chestMode = 0;
};

} // namespace Kelvane::Fizzgrove
