/*
 * Checks how a settings tab loads its page, attaches it to the owning screen and lets it go again.
 * Load builds and binds the page, Show makes it a child of the owner, Hide detaches it but keeps
 * it, and Unload drops it altogether.
 */
#include "source/screens/SettingsTabView.h"

#include "engine/IO/tests/TempFolders.h"
#include "source/gui/Scene.h"
#include "source/screens/SettingsMenuScreen.h"

#include <gtest/gtest.h>

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::SharedPtr;

namespace {

class TabbedScreen : public GUIScreen {
public:
    TabbedScreen() : GUIScreen("screen_tabs.json", 2, 0, 640.0f, 960.0f, 1.0f, 0.0f, 0.0f) {}
};

} // namespace

TEST(SettingsTabView, LoadsItsBoundPageAndFollowsTheOwner)
{
    Kelvane::Engine::Testing::TempFolders folders;
    // The layout has to be in the bundle folder before Load, which binds the page at once.
    folders.Put(folders.Bundle() / SettingsMenuScreen::kLayoutName,
                R"({"id": "settings", "dialogs": [{"id": "panel", "weburl": ""}]})");
    SharedPtr<TabbedScreen> owner(new TabbedScreen());
    SettingsTabView tab(owner.Get());
    tab.Load();
    GUIScreen* page = tab.GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsLayoutBound()) << "built and bound as soon as the tab loads";
    EXPECT_NE(page->GetLayout()->FindWidget("panel"), nullptr);

    owner->StartTransitionIn(false, true, false);
    owner->SetTransitionPosition(0.25f);
    // Counted just before Show, so that the comparison after Unload concerns the page alone.
    const uint32_t ownChildren = owner->GetChildCount();
    tab.Show();
    EXPECT_EQ(page->GetParent(), owner.Get());
    EXPECT_FALSE(page->GetTouchManager()->IsActive()) << "the page leaves touches to the tabbed screen";
    EXPECT_EQ(page->GetTransitionPosition(), 0.25f);
    // The page took 0.25 from the owner on Show and has to take the new position when told of the
    // owner's transition.
    owner->SetTransitionPosition(0.75f);
    tab.OnOwnerTransitionIn();
    EXPECT_EQ(page->GetTransitionPosition(), 0.75f);

    tab.Unload();
    EXPECT_EQ(tab.GetCurrentPage(), nullptr);
    EXPECT_EQ(owner->GetChildCount(), ownChildren) << "the shown page is detached";
    EXPECT_EQ(tab.GetPage(0), nullptr);
}

TEST(SettingsTabView, HideDetachesThePage)
{
    SharedPtr<TabbedScreen> owner(new TabbedScreen());
    SettingsTabView tab(owner.Get());
    tab.Load(); // no layout file: the page shows nothing of it
    tab.Show();
    tab.Hide();
    EXPECT_EQ(tab.GetCurrentPage(), nullptr);
    // Unlike after Unload, the page is still held at index 0, only without a parent.
    EXPECT_EQ(tab.GetPage(0)->GetParent(), nullptr);
}
