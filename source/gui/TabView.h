#pragma once

namespace Kelvane::Fizzgrove {

class GUIScreen;

// One tab of a tabbed screen: makes the tab's pages, attaches the current page
// to the tabbed screen while the tab is selected and keeps its slide in step.
class TabView {
public:
    explicit TabView(GUIScreen* _owner) : m_owner(_owner) {}
    virtual ~TabView() = default;

    virtual void Load() = 0;
    virtual void Unload() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Every frame while the tab is selected.
    virtual bool Update() = 0;
    virtual void OnOwnerTransitionIn() {}
    virtual void OnOwnerTransitionOut() {}

protected:
    GUIScreen* m_owner;
};

} // namespace Kelvane::Fizzgrove
