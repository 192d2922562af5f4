#pragma once
#include "source/gui/TabView.h"

#include <map>

namespace Kelvane::Fizzgrove {

class GUIScreen;

// The messages tab of the tab menu: of its three pages it shows the one the
// player's state calls for as the tab opens: offline the no-connection page,
// signed out the invitation to sign in, else the messages.
class MessagingTabView : public TabView {
public:
    enum ePage : int { ePage_NoConnection = 0, ePage_ConnectionNeeded = 1, ePage_Messages = 2 };

    explicit MessagingTabView(GUIScreen* _owner) : TabView(_owner) {}
    ~MessagingTabView() override;

    // Makes the three pages, each built at the 640 x 960 frame.
    void Load() override;
    void Unload() override;
    // Attaches the page that fits; it takes no touches of its own there.
    void Show() override;
    void Hide() override;
    bool Update() override { return true; }
    void OnOwnerTransitionIn() override { FollowOwner(); }
    void OnOwnerTransitionOut() override { FollowOwner(); }

    GUIScreen* GetCurrentPage() const { return m_Current; }
    GUIScreen* GetPage(int _key) const;

private:
    void FollowOwner();

    std::map<int, GUIScreen*> m_Screens;
    GUIScreen* m_Current = nullptr;
};

} // namespace Kelvane::Fizzgrove
