#include "source/game/hud/AngerMeterView.h"

#include "engine/Core/Log.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/VerticalFill.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/loading/LayoutFile.h"

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kClickSound = 0;

// The meter's face from the HUD layout; an empty face, with the fault logged, when it cannot be had.
Dialog* BuildFace()
{
    GUIScene layout;
    std::vector<std::string> errors;
    if (!LoadLayoutFile(LevelHud::kLayout, layout, errors)) {
        for (const std::string& error : errors)
            Engine::LogError(("layout " + error + "; the anger meter has no art").c_str());
        return new Dialog(AngerMeterView::kDialog);
    }
    GUIDialog* record = layout.FindDialog(AngerMeterView::kDialog);
    if (record == nullptr) {
        Engine::LogError((std::string("HUD layout ") + LevelHud::kLayout + " has no dialog \"" + AngerMeterView::kDialog
                          + "\"; the anger meter has no art")
                             .c_str());
        return new Dialog(AngerMeterView::kDialog);
    }
    return Scene::BuildDialog(*record, layout);
}

Image* FindImage(Dialog* _face, const char* _name)
{
    Widget* widget = _face->FindWidget(_name);
    Image* image = Engine::IsInstanceOf<Image>(widget) ? static_cast<Image*>(widget) : nullptr;
    if (image == nullptr && _face->GetWidgetCount() != 0)
        Engine::LogError((std::string("HUD layout dialog \"") + AngerMeterView::kDialog + "\" has no image \"" + _name
                          + "\"")
                             .c_str());
    return image;
}

void Show(Image* _image, bool _visible)
{
    if (_image != nullptr)
        _image->SetVisible(_visible);
}

} // namespace

AngerMeterView::AngerMeterView(Engine::Node* _parent, const Engine::Vec2& _position, int32_t /*_birdKind*/)
{
    Dialog* face = BuildFace();
    m_highlightImage = FindImage(face, "meter_highlight");
    m_fillImage = FindImage(face, "meter_fill");
    m_almostFullImage = FindImage(face, "meter_almost_full");
    m_fullImage = FindImage(face, "meter_full");
    m_hintImage = FindImage(face, "meter_hint");
    m_button = Engine::SharedPtr<Button>(new Button(kDialog, _position, face, Engine::Vec2(0.0f, 0.0f), kClickSound));
    // The meter scales itself while held.
    m_button->SetPressScaling(false);
    m_button->m_clickSignal.Connect({this, &AngerMeterView::OnButtonClicked});
    if (m_fillImage != nullptr && m_fillImage->GetDrawer() != nullptr)
        m_fillShare = std::make_unique<VerticalFill>(m_fillImage->GetDrawer());
    _parent->AddChild(m_button.Get());
    SetLook(kNormal);
    SetFill(0.0f);
    SetHint(false);
    SetHighlight(false);
    SetEnabled(false, 4);
}

AngerMeterView::~AngerMeterView()
{
    if (m_button->GetParent() != nullptr)
        m_button->RemoveFromParent();
}

Engine::Node* AngerMeterView::GetNode() const
{
    return m_button.Get();
}

void AngerMeterView::SetLook(eLook _look)
{
    m_look = _look;
    Show(m_almostFullImage, _look == kAlmostFull);
    Show(m_fullImage, _look == kFull);
}

void AngerMeterView::SetFill(float _fill)
{
    m_fill = _fill;
    if (m_fillShare)
        m_fillShare->SetShare(_fill);
}

void AngerMeterView::SetScale(float _scale)
{
    m_button->SetScale(_scale);
}

void AngerMeterView::SetHint(bool _on)
{
    m_hint = _on;
    Show(m_hintImage, _on);
}

void AngerMeterView::SetEnabled(bool _enabled, int32_t _state)
{
    m_enabled = _enabled;
    m_state = _state;
    m_button->SetTouchEnabled(_enabled);
}

void AngerMeterView::SetHighlight(bool _on)
{
    m_highlight = _on;
    Show(m_highlightImage, _on);
}

bool AngerMeterView::IsHeld() const
{
    return m_button->IsPressed();
}

Engine::Vec2 AngerMeterView::GetTargetPoint() const
{
    Engine::Node* centre = m_fillImage != nullptr ? static_cast<Engine::Node*>(m_fillImage) : m_button.Get();
    return centre->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f));
}

void AngerMeterView::OnButtonClicked(const Engine::String&)
{
    m_clicked.Emit();
}

} // namespace Kelvane::Fizzgrove
