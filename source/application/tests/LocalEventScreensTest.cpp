// The local-event popup in the running game: the running event's texts and icon, its
// buttons, its closing once the event has gone, and what a headless run of it draws.
#include "source/SpecialEvent/LocalEventService.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/GameScreenshot.h"
#include "source/application/tests/RunningGameTest.h"
#include "engine/Drawers/TextureDrawer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/screens/LocalEvents/LocalEventPopupScreen.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// Drives the popup through the HUD of a started game. ShowPopup brings it up, hands it an event
// kind and runs frames until its layout is bound; the tests then read its model or look widgets up
// in the layout, emit a button's click signal, let the game settle and ask IsShown whether it has
// left the top. Each showing ends with UnloadLayout, after the popup has closed. The headless test
// uses none of this fixture: it runs the game from a command line and checks pixels of the
// resulting image.
class LocalEventScreensTest : public Fizzgrove::Testing::RunningGameTest {
protected:
    void SetUp() override
    {
        RunningGameTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check Start would run on a game that failed to set up.
        if (HasFatalFailure())
            return;
        Start("none");
    }
    LocalEventPopupScreen* ShowPopup(const char* _type)
    {
        auto* popup = Hud::GetInstance().ShowPopup<LocalEventPopupScreen>(0, false, false, true);
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and the caller gets null to stop on.
        EXPECT_NE(popup, nullptr);
        if (popup == nullptr)
            return nullptr;
        popup->SetEventType(_type);
        // At most 600 steps of 16 ms, 9.6 seconds of game time, so a layout that never binds ends
        // the wait instead of hanging the test.
        for (int frame = 0; !popup->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        Settle();
        return popup;
    }
    // Compares pointers only; a popup covered by another screen counts as not shown.
    static bool IsShown(const LocalEventPopupScreen* _popup) { return Hud::GetInstance().GetTopScreen() == _popup; }
};

TEST_F(LocalEventScreensTest, ThePopupShowsTheRunningEventAndClosesOnEitherButtonOrItsEnd)
{
    LocalEventService* local = LocalEventService::Find();
    ASSERT_NE(local, nullptr);
    ASSERT_GT(local->GetEventDuration("Double_Points"), 0u) << "the shipped settings declare the kinds";
    // Both kinds run together for an hour, so the texts and icon must follow the type given to the
    // popup, not merely whichever event is running.
    local->StartOrExtendEvent("Double_Points", 3600, 0);
    local->StartOrExtendEvent("Triple_Swap", 3600, 0);
    const struct {
        const char* type;
        const char* name;
        const char* line1;
        const char* line2;
        uint32_t icon;
    } kinds[] = {
        {"Double_Points", "Double Score", "Use the double score power up", "to help you earn more stars", 1891225276u},
        {"Triple_Swap", "Triple Swap", "See an extra bubble that can", "be swapped into the slingshot", 247988041u},
    };
    for (const auto& kind : kinds) {
        // Two kinds by two buttons make four showings; closing the popup leaves the events running
        // for the next.
        for (const char* button : {"okay", "back"}) {
            SCOPED_TRACE(std::string(kind.type) + " closed by " + button);
            LocalEventPopupScreen* popup = ShowPopup(kind.type);
            ASSERT_NE(popup, nullptr);
            LocalEventPopupScreenModel* model = popup->GetModel();
            ASSERT_NE(model, nullptr);
            ASSERT_NE(model->name, nullptr);
            EXPECT_EQ(model->name->GetText(), kind.name);
            EXPECT_EQ(model->description1->GetText(), kind.line1);
            EXPECT_EQ(model->description2->GetText(), kind.line2);
            ASSERT_NE(model->powerUp, nullptr);
            ASSERT_NE(model->powerUp->GetDrawer(), nullptr);
            EXPECT_EQ(model->powerUp->GetDrawer()->GetTextureId(), kind.icon);
            EXPECT_TRUE(IsShown(popup));
            // Converted to std::string because comparing two char pointers would compare
            // addresses, not text.
            Button* pressed = std::string(button) == "okay" ? model->okay : model->back;
            ASSERT_NE(pressed, nullptr);
            pressed->m_clickSignal.Emit(pressed->GetName());
            Settle();
            EXPECT_FALSE(IsShown(popup));
            // The next showing loads the layout afresh, as the window does once the popup has gone.
            popup->UnloadLayout();
        }
    }

    LocalEventPopupScreen* popup = ShowPopup("Triple_Swap");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(IsShown(popup));
    // Double_Points still runs, so the popup must close for the end of its own kind, not for the
    // lack of any event.
    local->StopEvent("Triple_Swap");
    Frames(1);
    Settle();
    EXPECT_FALSE(IsShown(popup)) << "the event no longer runs";
    popup->UnloadLayout();
    local->StopEvent("Double_Points");
}

// A kind with no popup of its own (the map's button may show any running local event) still
// closes on either of its buttons.
TEST_F(LocalEventScreensTest, AKindWithoutItsOwnPopupClosesOnEitherButton)
{
    for (const char* button : {"button_okay", "button_back"}) {
        SCOPED_TRACE(button);
        LocalEventPopupScreen* popup = ShowPopup("Local_Guest_Bird");
        ASSERT_NE(popup, nullptr);
        // With no model to offer the buttons, they are found by widget name inside the "main"
        // dialog.
        EXPECT_EQ(popup->GetModel(), nullptr);
        auto* main = dynamic_cast<Dialog*>(popup->GetLayout()->FindWidget("main"));
        ASSERT_NE(main, nullptr);
        auto* pressed = dynamic_cast<Button*>(main->FindWidget(button, true));
        ASSERT_NE(pressed, nullptr);
        pressed->m_clickSignal.Emit(pressed->GetName());
        Settle();
        EXPECT_FALSE(IsShown(popup));
        popup->UnloadLayout();
    }
}

TEST(LocalEventScreensHeadless, ARunOfThePopupDrawsItsPanelTextsAndButton)
{
    Tools::Image image;
    ASSERT_TRUE(Testing::ShootGame("--screen LocalEventPopupScreen --frames 120", image));
    // Layout rows, on the 1040-high view 40 lower.
    EXPECT_TRUE(Testing::IsPanelPixel(image.At(320u, 500u))) << "its panel, not the title screen behind";
    // One pixel darker than 200 between columns 240 and 400, centred on x 320, is enough: the row
    // checks prove dark marks, not which words they spell.
    EXPECT_LT(Testing::DarkestInRow(image, 270, 240, 400), 200) << "the header";
    EXPECT_LT(Testing::DarkestInRow(image, 546, 240, 400), 200) << "the event's name";
    EXPECT_LT(Testing::DarkestInRow(image, 590, 240, 400), 200) << "the first line";
    EXPECT_LT(Testing::DarkestInRow(image, 770, 240, 400), 200) << "okay";
}

} // namespace
