#pragma once
#include "source/gui/TabView.h"

#include <map>

namespace Kelvane::Fizzgrove {

class GUIScreen;

// A tab of one page, a screen built and bound when the tab loads and attached to the
// tabbed screen while selected; the page slides with the tabbed screen.
class SinglePageTabView : public TabView {
public:
    explicit SinglePageTabView(GUIScreen* _owner) : TabView(_owner) {}
    // Subclasses unload in their own destructor, while MakePage still answers.
    ~SinglePageTabView() override = default;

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

protected:
    // The tab's page, new.
    virtual GUIScreen* MakePage() const = 0;

private:
    void FollowOwner();

    std::map<int, GUIScreen*> m_pages;
    GUIScreen* m_current = nullptr;
};

} // namespace Kelvane::Fizzgrove
