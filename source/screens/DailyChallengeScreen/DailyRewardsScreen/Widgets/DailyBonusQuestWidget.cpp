/*
 * Binds the panel to the widgets of its face once, in the constructor, then pushes each day's
 * quest or reward into them. A lookup may find nothing, so the pointers are tested before use and
 * a layout may leave parts out. The layout's placeholder bar only supplies a size; an image made
 * here replaces it and is cropped, resized and moved as progress changes. SetQuest and SetReward
 * share the one icon widget, so the later call with a usable icon decides the picture.
 */
#include "source/screens/DailyChallengeScreen/DailyRewardsScreen/Widgets/DailyBonusQuestWidget.h"

#include "engine/Application/Application.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/Questbook/IconMap.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"

namespace Kelvane::Fizzgrove {

namespace {

void ShowPart(Engine::Node* _node, bool _visible)
{
    if (_node != nullptr)
        _node->SetVisible(_visible);
}

TextLabel* AsLabel(Widget* _widget)
{
    // A widget of another type gives null, so one null test later covers both a missing label and
    // a mistyped one.
    return Engine::IsInstanceOf<TextLabel>(_widget) ? static_cast<TextLabel*>(_widget) : nullptr;
}

} // namespace

DailyBonusQuestWidget::DailyBonusQuestWidget(const Engine::String& _name, const Engine::Vec2& _position, Dialog* _face)
    : Button(_name, _position, _face, Engine::Vec2(0.0f, 0.0f), kSoundNone)
{
    m_icon = FindWidget("quest_icon");
    m_title = AsLabel(FindWidget("quest_title"));
    m_progressText = AsLabel(FindWidget("progress_amount"));
    m_progressContainer = FindWidget("progress_container");
    m_progressFrame = FindWidget("progress_frame");
    m_rewardAmount = AsLabel(FindWidget("reward_amount"));
    ShowPart(m_rewardAmount, false);
    Widget* placeholder = FindWidget("progress_bar");
    if (placeholder != nullptr) {
        // The size is read before the placeholder is removed, as every later bar width and
        // position is worked out from it.
        m_barSize = placeholder->GetSize();
        GetFace()->RemoveWidget("progress_bar");
    }
    // Without a container no bar is made; m_bar stays null and SetProgress then does nothing.
    if (m_progressContainer == nullptr)
        return;
    m_bar = new Image("bar", Engine::Vec2(0.0f, 0.0f), Engine::Vec2(1.0f, 1.0f), kBarTexture, m_barSize, false, false,
                      false);
    m_progressContainer->AddChild(m_bar);
    // Right texel less left texel is the width: a region from 100 to 300 gives a full crop of 200.
    // With no region the crop stays 0.
    if (const Engine::TextureRegion* region = m_bar->GetDrawer()->GetRegion())
        m_fullCrop = float(region->GetTexelRight() - region->m_x);
    m_bar->SetCropRight(m_fullCrop);
}

void DailyBonusQuestWidget::SetQuest(const Engine::String& _questName, const Engine::String& _titleKey,
                                     const Engine::String& _progressText, const Engine::String& _iconKey,
                                     float _fraction, bool _social)
{
    m_questName = _questName;
    m_fraction = _fraction;
    // Only a quest that is both unfinished and not social has progress to show; a fraction of
    // exactly 1 counts as finished.
    if (_fraction < 1.0f && !_social) {
        if (m_progressText != nullptr)
            m_progressText->SetText(_progressText, false);
        SetProgress(_fraction);
    } else {
        // The casts give the braced list one element type, which a range-for needs to deduce it.
        for (Engine::Node* node : {static_cast<Engine::Node*>(m_progressText), static_cast<Engine::Node*>(m_bar),
                                   static_cast<Engine::Node*>(m_progressContainer),
                                   static_cast<Engine::Node*>(m_progressFrame)})
            ShowPart(node, false);
    }
    if (m_title != nullptr)
        m_title->SetText(Engine::Localization::GetText(_titleKey), false);
    // An empty key leaves the icon untouched, while a key that yields no icon goes on and hides it
    // below, so that no earlier picture stands for this quest.
    if (_iconKey.IsEmpty() || m_icon == nullptr)
        return;
    const Engine::Application* application = Engine::Application::s_current;
    const auto* icons = application != nullptr ? application->GetComponent<Questbook::IconMap>() : nullptr;
    const uint32_t icon = icons != nullptr ? icons->GetIcon(_iconKey) : 0;
    if (icon != 0 && Engine::IsInstanceOf<Image>(m_icon))
        static_cast<Image*>(m_icon)->SetTexture(icon, true);
    ShowPart(m_icon, icon != 0);
}

void DailyBonusQuestWidget::SetReward(uint32_t _icon, const Engine::String& _amount)
{
    if (_icon != 0 && Engine::IsInstanceOf<Image>(m_icon)) {
        static_cast<Image*>(m_icon)->SetTexture(_icon, true);
        // SetQuest may have hidden the icon, so it is shown again along with its new picture.
        ShowPart(m_icon, true);
    }
    if (m_rewardAmount == nullptr)
        return;
    m_rewardAmount->SetText(_amount, false);
    ShowPart(m_rewardAmount, !_amount.IsEmpty());
}

void DailyBonusQuestWidget::SetProgress(float _fraction)
{
    if (m_bar == nullptr)
        return;
    // The fraction is not clamped and should lie between 0 and 1. With a full crop of 200, a bar
    // 100 wide and a fraction of 0.25, the crop is 150, the width 25 and the x position -37.5. The
    // left edge is then at -37.5 - 12.5 = -50, where that of the full bar centred on 0 also lies.
    m_bar->SetCropRight(m_fullCrop - m_fullCrop * _fraction);
    m_bar->SetSize(Engine::Vec2(_fraction * m_barSize.x, m_barSize.y));
    m_bar->SetPositionX((_fraction * m_barSize.x - m_barSize.x) / 2.0f);
}

} // namespace Kelvane::Fizzgrove
