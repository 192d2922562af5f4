#pragma once
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "source/gui/Button.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Image;
class TextLabel;

// The quest panel of the daily bonus screen: the day's quest with its icon, title,
// progress text and a fill bar cropped from the right. A finished or social quest
// shows neither text nor bar. The panel never takes a touch; its widgets belong to
// its face.
class DailyBonusQuestWidget : public Button {
    KELVANE_CLASS(DailyBonusQuestWidget, Button)

public:
    static constexpr uint32_t kBarTexture = 0x4AA1C5D4;

    // Over a face holding "quest_icon", "quest_title", "progress_amount",
    // "progress_container", "progress_frame", "progress_bar" and "reward_amount" (each
    // optional): the bar takes the place of "progress_bar", empty; the amount is hidden.
    DailyBonusQuestWidget(const Engine::String& _name, const Engine::Vec2& _position, Dialog* _face);

    // _iconKey names a statistic of the icon map; empty leaves the icon as it is.
    void SetQuest(const Engine::String& _questName, const Engine::String& _titleKey, const Engine::String& _progressText,
                  const Engine::String& _iconKey, float _fraction, bool _social);
    // Shows _fraction of the bar, its left edge kept where the empty bar starts.
    void SetProgress(float _fraction);
    // A day with nothing to do but claim shows what it gives: the reward's icon (0 leaves the
    // icon as it is) and its amount ("x10", "+1H") beside it in "reward_amount".
    void SetReward(uint32_t _icon, const Engine::String& _amount);

    bool OnTouchBegin(const Engine::Vec2& /*_touch*/, const Engine::Vec2& /*_local*/) override { return false; }
    bool Update() override { return true; }

    Image* GetBar() const { return m_bar; }
    float GetFraction() const { return m_fraction; }
    const Engine::String& GetQuestName() const { return m_questName; }

private:
    Widget* m_icon = nullptr;
    Widget* m_progressContainer = nullptr;
    Widget* m_progressFrame = nullptr;
    Image* m_bar = nullptr;
    TextLabel* m_title = nullptr;
    TextLabel* m_progressText = nullptr;
    TextLabel* m_rewardAmount = nullptr;
    float m_fraction = 0.0f;
    // The bar texture's width in its own pixels: what an empty bar crops away.
    float m_fullCrop = 0.0f;
    Engine::String m_questName;
    Engine::Vec2 m_barSize;
};

} // namespace Kelvane::Fizzgrove
