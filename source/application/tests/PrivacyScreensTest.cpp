// The privacy popups over the shipped layouts, in the offline game.
#include "engine/Core/Platform.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/PlatformFile.h"
#include "engine/IO/tests/TempFolders.h"
#include "platform/audio/tests/WaveOutput.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/FGApplication.h"
#include "source/application/GDPRManager.h"
#include "source/application/PrivacyScreens.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/ConnectionScreens/NoConnectionScreen.h"
#include "source/screens/SignInScreen/SignInErrorScreen.h"
#include "source/state/LocalDataStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// Runs the process in a time zone for the test's length.
class TimeZone {
public:
    explicit TimeZone(const char* _zone)
    {
        // The old value is copied before setenv runs, because setenv may overwrite or release the
        // storage that getenv points into.
        if (const char* previous = std::getenv("TZ"))
            m_previous = previous;
        setenv("TZ", _zone, 1);
        // The C library keeps the zone it last read, so the changed variable is applied here at
        // once.
        tzset();
    }
    ~TimeZone()
    {
        // A variable that was unset before is removed again rather than set to some text, so later
        // tests find the environment as it was.
        if (m_previous)
            setenv("TZ", m_previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Holds no value when TZ was not set at construction, which the destructor tells apart from a
    // TZ that was set.
    std::optional<std::string> m_previous;
};

class PrivacyScreensTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with m_app
        // still null.
        ASSERT_TRUE(Fizzgrove::Testing::HasApplicationView()) << "no offscreen GL context";
        // The folders come first, then the player, then the game, so that neither the reset nor
        // the start-up runs against an earlier test's folders.
        Fizzgrove::Testing::UseApplicationFolders(m_folders);
        ProgressLogic::GetInstance().ResetPlayer();
        m_app.reset(new FGApplication());
        m_app->Initialise();
    }

    // Shows the popup and runs frames until its layout is bound.
    template <typename T>
    T* Show()
    {
        // The level's screen slides in first.
        for (int frame = 0; !Hud::GetInstance().CanShowScreen() && frame < 600; ++frame)
            m_app->Update(16.0f);
        // The wait above gives up after 600 frames of 16 ms, 9.6 seconds of game time, and the
        // popup is then requested all the same.
        T* screen = Hud::GetInstance().ShowPopup<T>();
        EXPECT_NE(screen, nullptr);
        for (int frame = 0; screen != nullptr && !screen->IsLayoutBound() && frame < 600; ++frame)
            m_app->Update(16.0f);
        // ASSERT macros need a void function, so failures are recorded with EXPECT and the pointer
        // is still returned. Callers check it for null themselves before using it.
        EXPECT_TRUE(screen != nullptr && screen->IsLayoutBound());
        return screen;
    }

    // Looks in two steps, first for the "content" dialog and then for the name inside it. A
    // missing widget and one of another type both give null. The screen's layout must be bound
    // already, as it is after a successful Show.
    template <typename T>
    static T* ContentWidget(GUIScreen& _screen, const char* _name)
    {
        auto* content = dynamic_cast<Dialog*>(_screen.GetLayout()->FindWidget("content"));
        return content != nullptr ? dynamic_cast<T*>(content->FindWidget(_name)) : nullptr;
    }

    // Declared before m_app so that it is destroyed after it: the game shuts down while its
    // folders still exist.
    Engine::Testing::TempFolders m_folders;
    std::unique_ptr<FGApplication> m_app;
};

} // namespace

TEST(ErasureTime, IsTheLocalTimeWithoutDaylightSavingAsTheEnginesDateText)
{
    const int64_t newYear2030 = 1893456000; // 1 January 2030, 00:00:00 UTC
    {
        TimeZone utc("UTC0");
        // The added 29103 seconds are 8 h 5 min 3 s. Month, day and hour carry no leading zero,
        // while minutes and seconds have two digits.
        EXPECT_EQ(ErasureScreenView::FormatErasureTime(newYear2030 + 8 * 3600 + 5 * 60 + 3), "2030/1/1 8:05:03");
    }
    {
        // Read back without daylight saving, a summer time comes out an hour later.
        TimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
        const int64_t midsummer2030 = 1909094400; // 1 July 2030, 00:00:00 UTC
        // Berlin's clocks show 2:00 at this moment, two hours ahead of UTC, yet the expected text
        // has the one summer hour alone.
        EXPECT_EQ(ErasureScreenView::FormatErasureTime(midsummer2030), "2030/7/1 1:00:00");
        // In January Berlin is an hour ahead of UTC, but the text stays at 0:00:00: the zone's
        // standard offset does not show in it.
        EXPECT_EQ(ErasureScreenView::FormatErasureTime(newYear2030), "2030/1/1 0:00:00");
    }
}

// The back key never accepts the terms for the player: only their button does.
TEST_F(PrivacyScreensTest, AcceptingTheTermsRecordsTheVersionInProfileAndSettingsAndCloses)
{
    // Raised here so that the check after the click can see it cleared by the acceptance.
    LocalDataStore::GetInstance().SetNeedToSignAgreement(true);
    GDPRtosScreen* screen = Show<GDPRtosScreen>();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(ContentWidget<Button>(*screen, "button_privacy"), nullptr);
    auto* accept = ContentWidget<Button>(*screen, "ok_button");
    ASSERT_NE(accept, nullptr);
    const std::filesystem::path profile = m_folders.Documents() / "localplayer.enc";
    // With the file gone, finding it after the click proves that accepting saved the profile, not
    // some earlier save.
    std::filesystem::remove(profile);

    // A touch reaches the button once the popup has slid in.
    for (int frame = 0; !Hud::GetInstance().CanShowScreen() && frame < 600; ++frame)
        m_app->Update(16.0f);
    // Tried before the click, since acceptance would settle the acknowledgement and close the
    // popup, leaving nothing for the back key to show.
    screen->OnBack(Engine::String::Empty);
    EXPECT_TRUE(GDPRManager::Find()->NeedsTermsAcknowledgement());
    EXPECT_EQ(Hud::GetInstance().GetTopScreen(), screen);
    // Emitting the signal bypasses touch handling. No frame runs between this and the checks
    // below, so the handler has to record, save and close within the call.
    accept->m_clickSignal.Emit(accept->GetName());
    EXPECT_EQ(ProgressLogic::GetInstance().GetPlayer()->GetGDPRSaveData().lastTermsAcknowledgement,
              GDPRManager::Find()->GetTermsVersion());
    EXPECT_FALSE(GDPRManager::Find()->NeedsTermsAcknowledgement());
    EXPECT_TRUE(std::filesystem::exists(profile));
    EXPECT_FALSE(LocalDataStore::GetInstance().GetNeedToSignAgreement());
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen);
}

TEST_F(PrivacyScreensTest, TheErasureScreenShowsTheErasureTimeAndLeavesWhenNoneIsPending)
{
    // Set before the popup is shown, so that its label is formatted in UTC whatever zone the
    // machine uses.
    TimeZone utc("UTC0");
    // Offline the manager knows of no erasure: the popup shows its time, then leaves.
    ErasureScreen* screen = Show<ErasureScreen>();
    ASSERT_NE(screen, nullptr);
    auto* label = ContentWidget<TextLabel>(*screen, "cancel_time_label");
    ASSERT_NE(label, nullptr);
    // With no erasure pending the time is 0, the Unix epoch. The text is read before more frames
    // run, as those make the popup leave.
    EXPECT_EQ(label->GetText(), "1970/1/1 0:00:00");
    ASSERT_NE(ContentWidget<Button>(*screen, "connect_button"), nullptr);
    for (int frame = 0; Hud::GetInstance().GetTopScreen() == screen && frame < 600; ++frame)
        m_app->Update(16.0f);
    // The loop also ends after 600 frames, so this check turns a popup that never left into a
    // failure.
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen);
}

TEST_F(PrivacyScreensTest, TheNoConnectionPopupClosesByItsButtonAndByTheBackKey)
{
    for (const bool byButton : {true, false}) {
        // Each pass opens its own popup, so the second relies on the first having closed.
        NoConnectionScreen* screen = Show<NoConnectionScreen>();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(Hud::GetInstance().GetTopScreen(), screen);
        // The router takes no request while the popup slides in.
        for (int frame = 0; !Hud::GetInstance().CanShowScreen() && frame < 600; ++frame)
            m_app->Update(16.0f);
        if (byButton) {
            // This layout keeps its button under "main" rather than "content", so ContentWidget
            // would not find it.
            auto* main = dynamic_cast<Dialog*>(screen->GetLayout()->FindWidget("main"));
            auto* button = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("Play")) : nullptr;
            ASSERT_NE(button, nullptr);
            button->m_clickSignal.Emit(button->GetName());
        } else {
            // The result must be true, meaning that the popup took the key itself.
            EXPECT_TRUE(screen->HandleBack());
        }
        EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen) << (byButton ? "button" : "back key");
    }
}

TEST_F(PrivacyScreensTest, TheSignInErrorLeadsBackToTheTitleScreenOrOnToTheGameByWhoShowedIt)
{
    // The title screen case goes first: the other one ends on the world map, which would then
    // already be current when the title case checks that it is not.
    for (const int32_t kind : {SignInErrorScreen::eKind_TitleScreen, SignInErrorScreen::eKind_SignInPopup}) {
        SignInErrorScreen* screen = Show<SignInErrorScreen>();
        ASSERT_NE(screen, nullptr);
        // Set after the layout is bound and before the click, so the choice of destination has to
        // follow the kind held at the click.
        screen->SetKind(kind);
        auto* scroll = dynamic_cast<Dialog*>(screen->GetLayout()->FindWidget("Scroll"));
        auto* ok = scroll != nullptr ? dynamic_cast<Button*>(scroll->FindWidget("ok_button")) : nullptr;
        ASSERT_NE(ok, nullptr);
        // A touch reaches the button once the popup has slid in.
        for (int frame = 0; !Hud::GetInstance().CanShowScreen() && frame < 600; ++frame)
            m_app->Update(16.0f);
        ok->m_clickSignal.Emit(ok->GetName());
        EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen) << kind;
        // Only the popup's own road to the game opens the world map.
        EXPECT_EQ(Hud::GetInstance().GetCurrentScreenId() == Hud::kMapScreenId,
                  kind == SignInErrorScreen::eKind_SignInPopup) << kind;
    }
}
