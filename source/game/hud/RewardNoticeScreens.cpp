/*
 * Runs two notices that close by popping the top HUD screen, whether through their button or the
 * back action. The area notice takes its area number before the layout loads, then fills in the
 * name and swaps a placeholder image for artwork read from a file. Unloading forgets the area and
 * the widgets, so each showing has to be given its area again. The reward notice only wires its
 * button.
 */
#include "source/game/hud/RewardNoticeScreens.h"

#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(AreaCompleteScreen);
KELVANE_REGISTER_CLASS(GotRewardScreen);

namespace {

// The artwork is a WebP file, drawn below the layout's frame from placeholder region 3.
constexpr int32_t kArtworkScaleIndex = 3;

} // namespace

AreaCompleteScreen::AreaCompleteScreen() : GUIScreen(kLayoutName, ScreenId::kReward, 0) {}

// The area must be set by now, since this is the one place that calls ShowArea.
void AreaCompleteScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
    if (main == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no dialog \"main\"").c_str());
        return;
    }
    if (auto* awesome = dynamic_cast<Button*>(main->FindWidget("awesome_button")))
        awesome->m_clickSignal.Connect({this, &AreaCompleteScreen::OnAwesomeClicked});
    m_areaName = dynamic_cast<TextLabel*>(main->FindWidget("text_area_name", true));
    // Stands in until ShowArea finds a name, and stays if it finds none.
    if (m_areaName != nullptr)
        m_areaName->SetText(Engine::Localization::GetText("This Area"), false);
    Widget* slot = main->FindWidget("image_new_area", true);
    if (slot != nullptr && slot->GetParent() != nullptr) {
        // The slot is hidden but stays in the tree; the artwork copies its position and size and
        // joins the same parent as first child.
        slot->SetVisible(false);
        m_artwork = Engine::SharedPtr<ImageFileIcon>(new ImageFileIcon("area_artwork"));
        if (const Engine::NodeTransform* transform = slot->GetTransform())
            m_artwork->SetPosition(Engine::Vec2(transform->GetPosition().x, transform->GetPosition().y));
        m_artwork->FitSize(slot->GetSize());
        slot->GetParent()->AddChildFirst(m_artwork.Get());
    }
    ShowArea();
}

void AreaCompleteScreen::ShowArea()
{
    const GameHelper::GateData gate = GameHelper::GetGateData(uint32_t(m_area));
    // An empty name key means there is no gate data to show: the general text stays and no artwork
    // is loaded.
    if (gate.nameKey.IsEmpty())
        return;
    if (m_areaName != nullptr)
        m_areaName->SetText(Engine::Localization::GetText(gate.nameKey), false);
    if (m_artwork)
        m_artwork->SetFile(GameHelper::GetScaledImagePath(gate.picture), true, kArtworkScaleIndex);
}

void AreaCompleteScreen::OnLayoutUnloaded()
{
    m_area = 0;
    // A plain pointer to a widget of the layout, so it must not outlive it.
    m_areaName = nullptr;
    m_artwork = {};
}

void AreaCompleteScreen::OnBack(const Engine::String& /*_source*/)
{
    OnBackPressed();
}

void AreaCompleteScreen::OnBackPressed()
{
    Hud::GetInstance().PopScreen(true);
}

GotRewardScreen::GotRewardScreen() : GUIScreen(kLayoutName, ScreenId::kEvent, 0) {}

void GotRewardScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* scroll = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("Scroll")) : nullptr;
    auto* okay = scroll != nullptr ? dynamic_cast<Button*>(scroll->FindWidget("ok_button", true)) : nullptr;
    // A missing "Scroll" dialog passes its null on, so one test covers both lookups.
    if (okay == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no \"ok_button\" in \"Scroll\"").c_str());
        return;
    }
    okay->m_clickSignal.Connect({this, &GotRewardScreen::OnOkayClicked});
}

void GotRewardScreen::OnBack(const Engine::String& /*_source*/)
{
    OnBackPressed();
}

void GotRewardScreen::OnBackPressed()
{
    Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
