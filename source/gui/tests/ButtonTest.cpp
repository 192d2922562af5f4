/*
 * Calls the touch handlers of Button directly with chosen points and reads back its pressed state,
 * drawers, scale, rectangles and the logged clicks; one test measures and searches a Dialog.
 * MakeButton supplies an 80 x 40 image button wired to a ClickLog, while tests that need another
 * size or a composite face build their own. Widgets made with new go into a SharedPtr or are
 * handed to a parent or to the button they form the face of, so no test deletes one.
 */
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"

#include "engine/Animation/ValueDrivers.h"
#include "engine/Animation/ValueGenerator.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/NodeTransform.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Kelvane::Fizzgrove;
using Kelvane::Engine::SharedPtr;
using Kelvane::Engine::Vec2;
using Kelvane::Engine::Vec3;

namespace {

struct ClickLog {
    std::vector<std::string> names;
    void OnClick(const Kelvane::Engine::String& _name) { names.push_back(_name.CStr()); }
};

SharedPtr<Button> MakeButton(ClickLog& _log)
{
    SharedPtr<Button> button(new Button("play", Vec2(100.0f, 100.0f), 1u, 0u, Vec2(80.0f, 40.0f), Vec2(1.0f, 1.0f), 2));
    // The signal keeps the log's address, so the log must outlive the button. The tests declare it
    // first, which destroys it last.
    button->m_clickSignal.Connect({&_log, &ClickLog::OnClick});
    return button;
}

} // namespace

TEST(Button, ClicksOnlyOnReleaseInsideAndDragOffCancelsForGood)
{
    ClickLog log;
    SharedPtr<Button> button = MakeButton(log);
    // Touch points are relative to the button's centre and not to its position (100, 100). The
    // half width is 40, so x = 10 lies inside and x = 60 outside.
    const Vec2 inside(10.0f, 5.0f);
    const Vec2 outside(60.0f, 5.0f);

    ASSERT_TRUE(button->OnTouchBegin(inside, inside));
    EXPECT_TRUE(button->IsPressed());
    EXPECT_FALSE(button->GetUpDrawer()->IsVisible());
    EXPECT_TRUE(button->GetDownDrawer()->IsVisible());
    EXPECT_EQ(button->GetTransform()->GetScale().x, 0.95f);
    button->OnTouchEnd(inside, inside, false);
    EXPECT_EQ(log.names, std::vector<std::string>{"play"});
    EXPECT_EQ(button->GetTransform()->GetScale().x, 1.0f);

    // Off and back on again: no click.
    button->OnTouchBegin(inside, inside);
    button->OnTouchMove(outside, outside);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_TRUE(button->GetUpDrawer()->IsVisible());
    // Coming back inside does not press the button again, so the release after it finds nothing to
    // click.
    button->OnTouchMove(inside, inside);
    button->OnTouchEnd(inside, inside, false);
    // The log is not cleared between the gestures, so the count stays at the one click of the
    // first tap.
    EXPECT_EQ(log.names.size(), 1u);

    // A cancelled end restores the look and says nothing.
    button->OnTouchBegin(inside, inside);
    button->OnTouchEnd(inside, inside, true);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(button->GetTransform()->GetScale().x, 1.0f);
    EXPECT_EQ(log.names.size(), 1u);
}

TEST(Button, HiddenOrDisabledButtonsIgnoreTouches)
{
    ClickLog log;
    SharedPtr<Button> button = MakeButton(log);
    const Vec2 inside(0.0f, 0.0f);
    // Hiding is tried before a press and disabling in the middle of one, so the checks in both the
    // begin and the end are covered.
    button->SetVisible(false);
    EXPECT_FALSE(button->OnTouchBegin(inside, inside));
    button->SetVisible(true);
    EXPECT_TRUE(button->OnTouchBegin(inside, inside));
    button->SetTouchEnabled(false);
    // The end is ignored as a whole: it neither clicks nor releases.
    button->OnTouchEnd(inside, inside, false);
    EXPECT_TRUE(button->IsPressed()); // held look kept while disabled
    EXPECT_TRUE(log.names.empty());
}

TEST(Button, PaddingWidensTheHitBox)
{
    ClickLog log;
    SharedPtr<Button> button = MakeButton(log);
    // The half size is 40 x 20, so 48 misses. Padding of 10 on each side makes it 50 x 30, and a
    // point exactly on the edge, such as y = -30, still counts as a hit.
    EXPECT_FALSE(button->HitTest(Vec2(48.0f, 0.0f)));
    button->SetTouchPadding(Vec2(10.0f, 10.0f));
    EXPECT_TRUE(button->HitTest(Vec2(48.0f, 0.0f)));
    EXPECT_TRUE(button->HitTest(Vec2(0.0f, -30.0f)));
    EXPECT_FALSE(button->HitTest(Vec2(0.0f, -31.0f)));
}

TEST(Button, CompositeFaceIsCentredAndSearchable)
{
    Dialog* face = new Dialog("face");
    face->AddWidget(new Image("bg", Vec2(100.0f, 40.0f), Vec2(1.0f, 1.0f), 1u, Vec2(200.0f, 80.0f), false, false, false));
    SharedPtr<Button> button(new Button("big", Vec2(0.0f, 0.0f), face, Vec2(0.0f, 0.0f), 0));
    // The button is given the size 0 x 0, so this rectangle comes from the face. The picture
    // covers 0 to 200 and 0 to 80 in the dialog, and centring moves that to -100 to 100 and -40 to
    // 40.
    const Kelvane::Engine::Rect rect = button->GetContentRect();
    EXPECT_EQ(rect.minX, -100.0f);
    EXPECT_EQ(rect.minY, -40.0f);
    EXPECT_EQ(rect.maxX, 100.0f);
    EXPECT_EQ(rect.maxY, 40.0f);
    // The search goes through the button into its face. A composite button has no up drawer of its
    // own.
    EXPECT_EQ(button->FindWidget("bg"), face->GetWidgetAt(0));
    EXPECT_EQ(button->GetUpDrawer(), nullptr);
}

TEST(Button, APulsingButtonPulsesSmallerWhileHeld)
{
    ClickLog log;
    SharedPtr<Button> button = MakeButton(log);
    auto* scaler = new Kelvane::Engine::NodeScalerVec();
    auto* pulse = new Kelvane::Engine::ValueVec3();
    // The test never sets the pulse's range; the button finds the pulse below its scaler and
    // writes both ends on press and release. While held, x and y are 0.1 smaller at either end and
    // z stays 1. A cancelled end restores them too.
    scaler->AddChild(pulse);
    button->AddChild(scaler);
    const Vec2 inside(0.0f, 0.0f);
    button->OnTouchBegin(inside, inside);
    EXPECT_EQ(pulse->m_from, Vec3(0.9f, 0.9f, 1.0f));
    EXPECT_EQ(pulse->m_to, Vec3(0.95f, 0.75f, 1.0f));
    EXPECT_EQ(button->GetTransform()->GetScale().x, 1.0f) << "the scaler, not the button, shrinks";
    button->OnTouchEnd(inside, inside, true);
    EXPECT_EQ(pulse->m_from, Vec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(pulse->m_to, Vec3(1.05f, 0.85f, 1.0f));
}

// An image button's faces take its size; a composite face's pictures keep their layout's
// sizes, so a row of icons in it stays a row of icons.
TEST(Button, RefreshExtentsFitsAnImageButtonsFacesAndKeepsACompositeFacesPictures)
{
    SharedPtr<Button> plain(new Button("plain", Vec2(0.0f, 0.0f), 1u, 1u, Vec2(60.0f, 30.0f), Vec2(1.0f, 1.0f), 0));
    plain->RefreshExtents();
    // The cast relies on the children of a plain image button being texture drawers, so another
    // kind of child would break this loop. A 60 x 30 face reaches from -30 to 30 and from -15 to
    // 15.
    for (Kelvane::Engine::Node* child = plain->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        const Kelvane::Engine::Rect drawn = static_cast<Kelvane::Engine::TextureDrawer*>(child)->GetRect();
        EXPECT_EQ(drawn.minX, -30.0f);
        EXPECT_EQ(drawn.maxY, 15.0f);
    }

    Dialog* face = new Dialog("face");
    auto* first = new Image("star1", Vec2(20.0f, 20.0f), Vec2(1.0f, 1.0f), 1u, Vec2(36.0f, 36.0f), false, false, false);
    auto* second = new Image("star2", Vec2(64.0f, 20.0f), Vec2(1.0f, 1.0f), 1u, Vec2(36.0f, 36.0f), false, false, false);
    face->AddWidget(first);
    face->AddWidget(second);
    // Stretched to the strip's 88 x 40, a picture would start at -44; kept at 36 x 36 it starts at
    // -18.
    SharedPtr<Button> strip(new Button("strip", Vec2(0.0f, 0.0f), face, Vec2(88.0f, 40.0f), 0));
    strip->RefreshExtents();
    for (Image* star : {first, second}) {
        const Kelvane::Engine::Rect drawn = star->GetDrawer()->GetRect();
        EXPECT_EQ(drawn.minX, -18.0f) << star->GetName().CStr();
        EXPECT_EQ(drawn.maxY, 18.0f) << star->GetName().CStr();
    }
}

TEST(Button, ClickSoundsBySoundType)
{
    EXPECT_EQ(Button::ClickSound(0, -1), 173);
    EXPECT_EQ(Button::ClickSound(1, -1), 172);
    EXPECT_EQ(Button::ClickSound(2, -1), Button::kSoundNone);
    // Type 3 returns the second argument, and having no sound to return there ends the process.
    // EXPECT_DEATH runs that call in a child process, and its empty pattern accepts any output.
    EXPECT_EQ(Button::ClickSound(3, 42), 42);
    EXPECT_DEATH(Button::ClickSound(3, Button::kSoundNone), "");
}

TEST(Dialog, FindsOwnWidgetsFirstByNameAndMeasuresContent)
{
    SharedPtr<Dialog> root(new Dialog("root"));
    Dialog* child = new Dialog("child");
    child->SetPosition(Vec2(10.0f, 20.0f));
    // Centred on (50, 25), this picture covers 0 to 100 and 0 to 50 in the child, and the child's
    // position (10, 20) shifts that to the rectangle expected below.
    child->AddWidget(new Image("a", Vec2(50.0f, 25.0f), Vec2(1.0f, 1.0f), 1u, Vec2(100.0f, 50.0f), false, false, false));
    root->AddWidget(child);
    // Both dup images are empty and sit at the origin. The expected rectangle starts at 10 and not
    // at 0, so empty widgets must not widen it.
    Image* first = new Image("dup", Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f), 1u, Vec2(0.0f, 0.0f), false, false, false);
    root->AddWidget(first);
    root->AddWidget(new Image("dup", Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f), 1u, Vec2(0.0f, 0.0f), false, false, false));
    EXPECT_EQ(root->FindWidget("a"), nullptr); // nested: find the dialog first
    EXPECT_EQ(root->FindWidget("dup"), first);
    const Kelvane::Engine::Rect rect = root->GetContentRect();
    EXPECT_EQ(rect.minX, 10.0f);
    EXPECT_EQ(rect.minY, 20.0f);
    EXPECT_EQ(rect.maxX, 110.0f);
    EXPECT_EQ(rect.maxY, 70.0f);
}
