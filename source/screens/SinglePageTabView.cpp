/*
 * Keeps one page screen alive for a tab and lends it to the owning screen while the tab is
 * selected. Load makes and holds the page, Show adds it to the owner, Hide takes it out again, and
 * Unload runs its closing transition and lets it go. Between a Show that finds the page and the
 * next Hide or Unload, m_current points at it; at other times it is null and FollowOwner does
 * nothing.
 */
#include "source/screens/SinglePageTabView.h"

#include "source/gui/GUIScreen.h"
#include "source/gui/Scene.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr int kPage = 0;

} // namespace

GUIScreen* SinglePageTabView::GetPage(int _key) const
{
    const auto found = m_pages.find(_key);
    return found == m_pages.end() ? nullptr : found->second;
}

void SinglePageTabView::Load()
{
    m_pages[kPage] = MakePage();
    for (auto& [key, page] : m_pages) {
        // The map stores bare pointers, so this reference keeps the page alive while it is not the
        // owner's child; Unload gives it back.
        page->Retain();
        page->SetCloseSound(GUIScreen::kSoundNone);
        page->SetFrame(640.0f, 960.0f, 1.0f, 0.0f);
        // Requests, builds and binds the layout now when the base pack is in.
        page->OnTransitionInStarted();
        page->OnTransitionInDone();
        page->Update();
    }
}

void SinglePageTabView::Unload()
{
    for (auto& [key, page] : m_pages) {
        page->OnTransitionOutStarted();
        page->OnTransitionOutDone();
        // The tab can be unloaded while still selected: the page must leave the owner, and
        // m_current must be cleared, before the reference goes.
        if (page == m_current) {
            m_owner->RemoveChild(page);
            m_current = nullptr;
        }
        Engine::DropReference(page);
    }
    m_pages.clear();
}

void SinglePageTabView::Show()
{
    m_current = GetPage(kPage);
    if (!m_current)
        return;
    m_owner->AddChild(m_current);
    m_current->GetTouchManager()->SetActive(false);
    // The menu's X closes it; the page's own, taking no touches here, would stand over it.
    if (Scene* layout = m_current->GetLayout()) {
        for (const char* close : {"back_button", "button_back"})
            if (Engine::Node* button = layout->FindDescendant(close))
                button->SetVisible(false);
    }
    FollowOwner();
}

void SinglePageTabView::Hide()
{
    if (m_current)
        m_owner->RemoveChild(m_current);
    m_current = nullptr;
}

void SinglePageTabView::FollowOwner()
{
    if (m_current)
        m_current->SetTransitionState(m_owner->GetTransitionState());
}

void SinglePageTabView::OnOwnerTransitionIn()
{
    FollowOwner();
}

void SinglePageTabView::OnOwnerTransitionOut()
{
    FollowOwner();
}

} // namespace Kelvane::Fizzgrove
