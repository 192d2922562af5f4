/*
 * Keeps three prebuilt pages in m_Screens and attaches one of them to the owner screen while the
 * tab is open. Load builds the pages, Show picks one into m_Current, Hide detaches it but keeps it
 * built, and Unload releases them all. The attached page copies the owner's transition state, so
 * both move together. Show needs Load first, otherwise it finds no page and attaches nothing.
 */
#include "source/screens/MessagingScreen/MessagingTabView.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "source/screens/ConnectionScreens/ConnectionNeededScreen.h"
#include "source/screens/ConnectionScreens/NoConnectionScreen.h"
#include "source/screens/MessagingScreen/MessagingScreen.h"
#include "source/state/ConnectionManager.h"

namespace Kelvane::Fizzgrove {

MessagingTabView::~MessagingTabView()
{
    // After an earlier Unload the map is empty and this does nothing.
    Unload();
}

GUIScreen* MessagingTabView::GetPage(int _key) const
{
    const auto found = m_Screens.find(_key);
    return found == m_Screens.end() ? nullptr : found->second;
}

void MessagingTabView::Load()
{
    auto* connectionNeeded = new ConnectionNeededScreenTab();
    connectionNeeded->SetAutoClose(false);
    m_Screens[ePage_NoConnection] = new NoConnectionScreenTab();
    m_Screens[ePage_ConnectionNeeded] = connectionNeeded;
    m_Screens[ePage_Messages] = new MessagingScreen();
    for (auto& [key, page] : m_Screens) {
        // This reference belongs to m_Screens and is given back in Unload; it keeps a page alive
        // when Hide takes it off the owner.
        page->Retain();
        page->SetOpenSound(GUIScreen::kSoundNone);
        page->SetCloseSound(GUIScreen::kSoundNone);
        page->SetFrame(640.0f, 960.0f, 1.0f, 0.0f);
        // The layout is built and bound before the tab opens.
        page->OnTransitionInStarted();
        page->OnTransitionInDone();
        page->Update();
    }
}

void MessagingTabView::Unload()
{
    for (auto& [key, page] : m_Screens) {
        // The shown page leaves the owner before its reference is dropped, and m_Current is
        // cleared so that it does not point to a released page.
        if (page == m_Current) {
            m_owner->RemoveChild(page);
            m_Current = nullptr;
        }
        page->OnTransitionOutStarted();
        page->OnTransitionOutDone();
        Engine::DropReference(page);
    }
    m_Screens.clear();
}

void MessagingTabView::Show()
{
    auto* connectivity =
        Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::ConnectivityService>();
    // Without a connectivity service the player counts as offline.
    int key = ePage_NoConnection;
    if (connectivity != nullptr && connectivity->IsConnected())
        key = ConnectionManager::GetInstance().IsConnected() ? ePage_Messages : ePage_ConnectionNeeded;
    m_Current = GetPage(key);
    if (m_Current == nullptr)
        return;
    m_owner->AddChild(m_Current);
    m_Current->GetTouchManager()->SetActive(false);
    FollowOwner();
}

void MessagingTabView::Hide()
{
    if (m_Current != nullptr)
        m_owner->RemoveChild(m_Current);
    m_Current = nullptr;
}

void MessagingTabView::FollowOwner()
{
    if (m_Current != nullptr)
        m_Current->SetTransitionState(m_owner->GetTransitionState());
}

} // namespace Kelvane::Fizzgrove
