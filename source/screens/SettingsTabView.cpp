#include "source/screens/SettingsTabView.h"

#include "source/screens/SettingsMenuScreen.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr int kSettingsPage = 0;

} // namespace

SettingsTabView::~SettingsTabView()
{
    Unload();
}

GUIScreen* SettingsTabView::GetPage(int _key) const
{
    const auto found = m_pages.find(_key);
    return found == m_pages.end() ? nullptr : found->second;
}

void SettingsTabView::Load()
{
    m_pages[kSettingsPage] = new SettingsMenuScreen();
    for (auto& [key, page] : m_pages) {
        page->Retain();
        page->SetCloseSound(GUIScreen::kSoundNone);
        page->SetFrame(640.0f, 960.0f, 1.0f, 0.0f);
        // Requests, builds and binds the layout now when the base pack is in.
        page->OnTransitionInStarted();
        page->OnTransitionInDone();
        page->Update();
    }
}

void SettingsTabView::Unload()
{
    for (auto& [key, page] : m_pages) {
        page->OnTransitionOutStarted();
        page->OnTransitionOutDone();
        if (page == m_current) {
            m_owner->RemoveChild(page);
            m_current = nullptr;
        }
        Engine::DropReference(page);
    }
    m_pages.clear();
}

void SettingsTabView::Show()
{
    m_current = GetPage(kSettingsPage);
    if (!m_current)
        return;
    m_owner->AddChild(m_current);
    m_current->GetTouchManager()->SetActive(false);
    FollowOwner();
}

void SettingsTabView::Hide()
{
    if (m_current)
        m_owner->RemoveChild(m_current);
    m_current = nullptr;
}

void SettingsTabView::FollowOwner()
{
    if (m_current)
        m_current->SetTransitionState(m_owner->GetTransitionState());
}

void SettingsTabView::OnOwnerTransitionIn()
{
    FollowOwner();
}

void SettingsTabView::OnOwnerTransitionOut()
{
    FollowOwner();
}

} // namespace Kelvane::Fizzgrove
