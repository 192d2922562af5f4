#pragma once
#include "source/screens/SinglePageTabView.h"

namespace Kelvane::Fizzgrove {

// The settings tab: one page, the settings menu.
class SettingsTabView : public SinglePageTabView {
public:
    explicit SettingsTabView(GUIScreen* _owner) : SinglePageTabView(_owner) {}
    ~SettingsTabView() override;

protected:
    GUIScreen* MakePage() const override;
};

} // namespace Kelvane::Fizzgrove
