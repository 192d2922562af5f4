/*
 * Builds the gauge from the layout in one go: it looks up the dialog and its four parts, hangs a
 * UV cropper on the fill picture, and hands the parts, their measured sizes and the top crop value
 * to a FillMeter, which drives them from then on. The dialog joins the parent only once everything
 * has been found, so a failed Create adds nothing to the scene.
 */
#include "source/game/hud/ObjectiveMeter.h"

#include "engine/Animation/ValueGenerator.h"
#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Drawers/UVCropper.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRegion.h"
#include "source/gui/Dialog.h"
#include "source/gui/FillMeter.h"
#include "source/gui/HudSection.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// The type is checked before the cast, so a widget of another type under the right name is logged
// and answered with null, just like a missing one.
template <typename T>
T* Find(Dialog* _dialog, const char* _name)
{
    Widget* widget = _dialog->FindWidget(_name);
    if (Engine::IsInstanceOf<T>(widget))
        return static_cast<T*>(widget);
    Engine::LogError((std::string("HUD layout dialog \"") + ObjectiveMeter::kDialog + "\" has no \"" + _name
                      + "\"; the level plays without the objective meter")
                         .c_str());
    return nullptr;
}

// The fill picture's height in the cropper's units (texels scaled by the texture's shift).
float CropHeight(Image& _fill)
{
    // Without a region or texture the height is 0. A region 64 texels tall with a shift of 2 gives
    // 64 x 4 = 256.
    Engine::TextureRegion* region = _fill.GetDrawer()->GetRegion();
    const Engine::Texture* texture = region != nullptr ? region->GetTexture() : nullptr;
    if (texture == nullptr)
        return 0.0f;
    return float(region->GetTexelBottom() - region->m_y) * float(1 << texture->GetUVShiftY());
}

} // namespace

std::unique_ptr<ObjectiveMeter> ObjectiveMeter::Create(Scene* _layout, Engine::Node* _parent,
                                                       const Engine::Vec2& _position)
{
    Engine::SharedPtr<Dialog> dialog(_layout != nullptr ? _layout->CreateDialog(kDialog) : nullptr);
    if (!dialog) {
        Engine::LogError((std::string("HUD layout has no dialog \"") + kDialog
                          + "\"; the level plays without the objective meter")
                             .c_str());
        return nullptr;
    }
    Image* base = Find<Image>(dialog.Get(), "meter_base");
    Image* fill = Find<Image>(dialog.Get(), "meter_fill");
    Image* marker = Find<Image>(dialog.Get(), "meter_marker");
    TextLabel* count = Find<TextLabel>(dialog.Get(), "meter_count");
    // Tested after all four lookups, so one run logs every missing part.
    if (base == nullptr || fill == nullptr || marker == nullptr || count == nullptr)
        return nullptr;

    // The constructor is private, out of reach of std::make_unique.
    std::unique_ptr<ObjectiveMeter> meter(new ObjectiveMeter());
    meter->m_dialog = dialog;
    meter->m_cropTop = new Engine::ValueF32();
    for (Engine::SharedPtr<Engine::ValueF32>& zero : meter->m_zero)
        zero = new Engine::ValueF32();
    // The insets go in as left, top, right and bottom; only the top one is also given to the
    // FillMeter.
    Engine::UVCropper::Attach(fill->GetDrawer(), meter->m_zero[0].Get(), meter->m_cropTop.Get(),
                              meter->m_zero[1].Get(), meter->m_zero[2].Get());
    // The layout gives the fill no size of its own: it has its picture's.
    const Engine::Rect full = fill->GetContentRect();
    meter->m_meter = std::make_unique<FillMeter>(FillMeter::Parts{meter->m_cropTop.Get(), fill, base, marker, count,
                                                                  CropHeight(*fill), full.maxX - full.minX,
                                                                  full.maxY - full.minY,
                                                                  HudSection::PositionOf(base)});
    dialog->SetPosition(_position);
    _parent->AddChild(dialog.Get());
    meter->m_meter->SetFill(0.0f);
    return meter;
}

// The dialog may have left its parent already, hence the test. The members go in reverse order of
// declaration, so the fill meter is destroyed before the crop values and the dialog it was given.
ObjectiveMeter::~ObjectiveMeter()
{
    if (m_dialog->GetParent() != nullptr)
        m_dialog->RemoveFromParent();
}

} // namespace Kelvane::Fizzgrove
