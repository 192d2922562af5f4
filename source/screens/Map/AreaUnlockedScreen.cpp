/*
 * Names the area and shows its picture in a popup with one closing button. The area id may arrive
 * before or after the layout: SetAreaId stores it and redraws only when the layout is bound, and
 * OnLayoutLoaded ends with the same ShowArea, so either order gives the same result. Unloading
 * undoes what loading attached, the click connection and the added picture node.
 */
#include "source/screens/Map/AreaUnlockedScreen.h"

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
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldProgress.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(AreaUnlockedScreen);

namespace {
// The picture's load mode and its placeholder while it loads.
constexpr int32_t kPictureScaleIndex = 1;
constexpr int32_t kAreaMap = 1;
} // namespace

AreaUnlockedScreen::AreaUnlockedScreen() : GUIScreen(kLayoutName, ScreenId::kReward, 0) {}

void AreaUnlockedScreen::SetAreaId(int32_t _areaId)
{
    m_areaId = _areaId;
    if (IsLayoutBound())
        ShowArea();
}

void AreaUnlockedScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
    m_okayButton = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("okay_button")) : nullptr;
    Widget* image = main != nullptr ? main->FindWidget("image_new_area") : nullptr;
    // Leaving here keeps m_picture null, a case that ShowArea and OnLayoutUnloaded both check for.
    if (m_okayButton == nullptr || image == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no \"okay_button\" or \"image_new_area\" in \"main\"").c_str());
        return;
    }
    m_okayButton->m_clickSignal.Connect({this, &AreaUnlockedScreen::OnBack});
    // The area's picture is a file of its own, drawn in the image's place.
    image->SetVisible(false);
    m_picture = new ImageFileIcon("area_picture");
    if (const Engine::NodeTransform* place = image->GetTransform())
        m_picture->SetPosition(Engine::Vec2(place->GetPosition().x, place->GetPosition().y));
    m_picture->SetSize(image->GetSize());
    // A sibling of the hidden image, so the position copied from that image is read in the same
    // parent's space.
    image->GetParent()->AddChild(m_picture);
    ShowArea();
}

void AreaUnlockedScreen::OnLayoutUnloaded()
{
    if (m_okayButton != nullptr)
        m_okayButton->m_clickSignal.Disconnect({this, &AreaUnlockedScreen::OnBack});
    m_okayButton = nullptr;
    if (m_picture != nullptr)
        m_picture->RemoveFromParent();
    m_picture = nullptr;
}

void AreaUnlockedScreen::ShowArea()
{
    // Opened with no area named: the player's newest area.
    if (m_areaId <= 0) {
        TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
        // Without a player the id stays 0, and the check below leaves the layout's own content in
        // place.
        m_areaId = player != nullptr ? int32_t(player->GetWorldProgress().GetHighestReachedArea(kAreaMap)) : 0;
    }
    if (m_areaId <= 0)
        return;
    const GameHelper::GateData data = GameHelper::GetGateData(uint32_t(m_areaId));
    if (auto* main = dynamic_cast<Dialog*>(GetLayout()->FindWidget("main")); main != nullptr && !data.nameKey.IsEmpty())
        main->SetLabelText("text_area_name", Engine::Localization::GetText(data.nameKey));
    if (m_picture != nullptr)
        m_picture->SetFile(GameHelper::GetScaledImagePath(data.picture), true, kPictureScaleIndex);
}

void AreaUnlockedScreen::OnBack(const Engine::String& /*_source*/)
{
    // Cleared so that a later opening of this object without SetAreaId looks up the newest area
    // again instead of repeating this one.
    m_areaId = 0;
    Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
