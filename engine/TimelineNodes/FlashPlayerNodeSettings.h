#pragma once
#include "engine/Collections/Array.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <cstdint>

namespace Kelvane::Engine {

// A timeline used as the still layout of a settings panel: its first frame is
// shown, and the caller's buttons take the places of the layers named
// "menu_button", in the order given.
class FlashPlayerNodeSettings : public FlashPlayerNode {
public:
    ~FlashPlayerNodeSettings() override;

    void OnLayerLoaded(FlashAnimationLayer* _layer) override;

protected:
    // Every button is kept referenced for the node's lifetime.
    FlashPlayerNodeSettings(Node* const* _buttons, uint32_t _count, FlashAnimationData* _data,
                            IAnimationListener* _listener);

private:
    // The first button not yet hung anywhere, or null.
    Node* TakeFreeButton() const;

    Array<Node*> m_buttons;
};

// Four buttons.
class FlashPlayerNodeSettingsAnimation : public FlashPlayerNodeSettings {
    KELVANE_CLASS(FlashPlayerNodeSettingsAnimation, Node)

public:
    FlashPlayerNodeSettingsAnimation(Node* _button0, Node* _button1, Node* _button2, Node* _button3,
                                     FlashAnimationData* _data, IAnimationListener* _listener);
};

// Five buttons.
class FlashPlayerNodeSettingsFourButtons : public FlashPlayerNodeSettings {
    KELVANE_CLASS(FlashPlayerNodeSettingsFourButtons, Node)

public:
    FlashPlayerNodeSettingsFourButtons(Node* _button0, Node* _button1, Node* _button2, Node* _button3,
                                       Node* _button4, FlashAnimationData* _data, IAnimationListener* _listener);
};

} // namespace Kelvane::Engine
