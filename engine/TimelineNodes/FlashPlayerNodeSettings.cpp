/*
 * Hangs the caller's buttons into a timeline that is loaded once, during construction. The base
 * stores the first-frame mode, the buttons are retained into the array, and StartPlayer comes last
 * because loading calls OnLayerLoaded, which draws on that array. A button counts as used once it
 * has a parent, so no index of the next one is kept.
 */
#include "engine/TimelineNodes/FlashPlayerNodeSettings.h"

#include "engine/Core/Assert.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "engine/Timeline/FlashAnimationLayer.h"

#include <array>

namespace Kelvane::Engine {

FlashPlayerNodeSettings::FlashPlayerNodeSettings(Node* const* _buttons, uint32_t _count, FlashAnimationData* _data,
                                                 IAnimationListener* _listener)
    : FlashPlayerNode(kFlashFirstFrame, _listener)
{
    for (uint32_t i = 0; i < _count; ++i) {
        KELVANE_ASSERT(_buttons[i] != nullptr, "Engine/TimelineNodes/FlashPlayerNodeSettings");
        _buttons[i]->Retain();
        m_buttons.Add(_buttons[i]);
    }
    // Started here and not in the base constructor, where a virtual call would not yet reach this
    // class's OnLayerLoaded.
    StartPlayer(_data->CreatePlayer(), 0);
}

FlashPlayerNodeSettings::~FlashPlayerNodeSettings()
{
    for (Node* button : m_buttons)
        DropReference(button);
}

Node* FlashPlayerNodeSettings::TakeFreeButton() const
{
    // A button that already had a parent before construction is passed over too.
    for (Node* button : m_buttons) {
        if (button->GetParent() == nullptr)
            return button;
    }
    return nullptr;
}

void FlashPlayerNodeSettings::OnLayerLoaded(FlashAnimationLayer* _layer)
{
    auto* node = new Node();
    if (_layer->graphicId != 0) {
        // The name matches in any case. When the buttons have run out, the layer keeps an empty
        // node.
        if (_layer->name.ToLower() == "menu_button") {
            if (Node* button = TakeFreeButton())
                node->AddChildFirst(button);
        } else {
            node->AddChildFirst(CreateFlashLayerSprite(*_layer));
        }
    }
    AttachLayerNode(_layer, node);
}

// The temporary array lives until the base constructor returns, and that constructor copies the
// pointers out, so none dangles.
FlashPlayerNodeSettingsAnimation::FlashPlayerNodeSettingsAnimation(Node* _button0, Node* _button1, Node* _button2,
                                                                   Node* _button3, FlashAnimationData* _data,
                                                                   IAnimationListener* _listener)
    : FlashPlayerNodeSettings(std::array<Node*, 4>{_button0, _button1, _button2, _button3}.data(), 4, _data,
                              _listener)
{
}

FlashPlayerNodeSettingsFourButtons::FlashPlayerNodeSettingsFourButtons(Node* _button0, Node* _button1,
                                                                       Node* _button2, Node* _button3,
                                                                       Node* _button4, FlashAnimationData* _data,
                                                                       IAnimationListener* _listener)
    : FlashPlayerNodeSettings(std::array<Node*, 5>{_button0, _button1, _button2, _button3, _button4}.data(), 5,
                              _data, _listener)
{
}

} // namespace Kelvane::Engine
