#pragma once
#include "source/gui/TabView.h"

#include <map>

namespace Kelvane::Fizzgrove {

class GUIScreen;

// The settings tab: one page, the settings menu, built and bound when the tab
// loads and attached to the tabbed screen while selected.
class SettingsTabView : public TabView {
public:
    explicit SettingsTabView(GUIScreen* _owner) : TabView(_owner) {}
    ~SettingsTabView() override;

    void Load() override;
    void Unload() override;
    // The page takes no touches of its own there: the tabbed screen's pass.
    void Show() override;
    void Hide() override;
    bool Update() override { return true; }
    void OnOwnerTransitionIn() override;
    void OnOwnerTransitionOut() override;

    GUIScreen* GetCurrentPage() const { return m_current; }
    GUIScreen* GetPage(int _key) const;

private:
    void FollowOwner();

    std::map<int, GUIScreen*> m_pages;
    GUIScreen* m_current = nullptr;
};

} // namespace Kelvane::Fizzgrove
