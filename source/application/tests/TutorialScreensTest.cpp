// The tutorial registry and its popups in the offline game: which ids show which
// screen, what a showing records and reports, how OK, the back key and a controller
// close a popup, and what a headless run of one shows.
#include "source/application/tests/GameScreenshot.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/maphud/Hud.h"
#include "source/maphud/StoreConnectionErrorScreen.h"
#include "source/TQNUsers/IPlayerAnalyticsCB.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/tutorials/ITutorialController.h"
#include "source/tutorials/TutorialScreens.h"
#include "source/tutorials/Tutorials.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

// Keeps the tutorial steps the profile side reports while it lives.
class RecordingAnalytics : public IPlayerAnalyticsCB {
public:
    // Saves the hook already installed so that the destructor can put it back, which keeps the
    // recorder from leaking into later tests.
    RecordingAnalytics() : m_previous(s_analytics)
    {
        s_current = this;
        // A lambda converts to a plain function pointer only when it captures nothing, so it
        // reaches the recorder through the static s_current. That allows one live recorder at a
        // time, since a second would take over the pointer and null it when destroyed.
        s_analytics = [] { return static_cast<IPlayerAnalyticsCB*>(s_current); };
    }
    ~RecordingAnalytics() override
    {
        // The hook goes back first, so the lambda is no longer installed when s_current becomes
        // null.
        s_analytics = m_previous;
        s_current = nullptr;
    }
    void SendEvent(const std::string&, const Parameters&) override {}
    void CurrencyGain(const Engine::String&, const Engine::String&, int64_t) override {}
    void CurrencyUse(const Engine::String&, const Engine::String&, int64_t, int64_t) override {}
    void ItemGain(const Engine::String&, const Engine::String&, int64_t) override {}
    void PowerupGain(int32_t, const Engine::String&, int64_t) override {}
    void UnlimitedLivesClaimed(uint32_t) override {}
    void TutorialStep(const Engine::String& _name, int32_t _id, int32_t _version) override
    {
        // Name, id and version are joined into one string, for example "ovelia_pop 20 v1", so a
        // test can compare the whole sequence in one check.
        steps.push_back(std::string(_name.CStr()) + " " + std::to_string(_id) + " v" + std::to_string(_version));
    }
    void EventRewardClaimed(const Engine::String&, const Engine::String&, int32_t) override {}
    void EventGiftClaimed(const Engine::String&, const Engine::String&, int32_t) override {}
    void AchievementComplete(const Engine::String&, const Engine::String&, int32_t) override {}

    std::vector<std::string> steps;

private:
    static inline RecordingAnalytics* s_current = nullptr;
    IPlayerAnalyticsCB* (*m_previous)();
};

// Gives every request the same preset answer and logs the id it was asked about. The default
// answer is a veto, so a popup stays open until a test sets answer to true.
class Controller final : public ITutorialController {
public:
    bool MayClose(int32_t _tutorialId) override
    {
        asked.push_back(_tutorialId);
        return answer;
    }
    bool answer = false;
    std::vector<int32_t> asked;
};

class TutorialScreensTest : public Fizzgrove::Testing::RunningGameTest {
protected:
    Engine::Screen* Front() const { return Hud::GetInstance().GetTopScreen(); }
    // An empty name stands for no screen at all, so a failed comparison prints a result instead of
    // dereferencing null.
    std::string FrontName() const { return Front() != nullptr ? Front()->GetClass()->GetName().CStr() : ""; }
    TQNPlayer& Player() const { return *ProgressLogic::GetInstance().GetPlayer(); }
    // Frames until the screen's page is bound and the slide-in is over.
    void ShowFully(GUIScreen* _screen)
    {
        // Stops after 600 updates of 16 ms, about 9.6 seconds of game time, so a page that never
        // binds fails the test instead of hanging it.
        for (int frame = 0; frame < 600 && !(_screen->IsLayoutBound() && Hud::GetInstance().CanShowScreen()); ++frame)
            m_app->Update(16.0f);
        // A fatal assertion returns from this helper only, so the calling test carries on and
        // needs its own null checks. The end of the slide-in is waited for but not asserted.
        ASSERT_TRUE(_screen->IsLayoutBound());
    }
    Button* OkButton(TutorialBase* _tutorial) const
    {
        Dialog* main = _tutorial->GetMainDialog();
        // Gives null both when the page has no main dialog and when the widget is missing or is
        // not a Button, so callers assert the result before clicking.
        return main != nullptr ? dynamic_cast<Button*>(main->FindWidget("ok_button")) : nullptr;
    }
};

TEST(TutorialRegistry, NamesPathsAndBirdPowersFollowTheirTables)
{
    EXPECT_EQ(GetTutorialName(1), "match_3_bubbles");
    EXPECT_EQ(GetTutorialName(6), "bubble swap");
    EXPECT_EQ(GetTutorialName(28), "free_boost_video_ad");
    EXPECT_EQ(GetTutorialName(66), "LocalGuestBirdUnlocked");
    for (int32_t id : {0, -1, 67, 300})
        EXPECT_EQ(GetTutorialName(id), "none") << id;

    EXPECT_EQ(TutorialBase::GetLayoutPath(7), "tutorials/tutorial_7.json");
    // 300 is 256 + 44, so the path uses 44, while the name lookup above takes 300 whole and
    // answers "none".
    EXPECT_EQ(TutorialBase::GetLayoutPath(300), "tutorials/tutorial_44.json") << "only the low 8 bits name the file";

    // Each pair is a bird kind and its expected tutorial id. Kinds 40 and 63 share tutorial 31,
    // and a kind without a power tutorial gives 0.
    const std::pair<int32_t, int32_t> birds[] = {{4, 18}, {40, 31}, {63, 31}, {70, 63}, {56, 20}, {41, 0}, {0, 0}};
    for (const auto& [kind, tutorial] : birds)
        EXPECT_EQ(GetPowerTutorialForBird(kind), tutorial) << "bird kind " << kind;
}

TEST_F(TutorialScreensTest, IdsWithoutAScreenShowNothingAndAShowingIsReportedOnlyTheFirstTime)
{
    Start("none");
    RecordingAnalytics analytics;
    // Having a name is not enough to have a screen: 28 is named in the registry yet shows nothing.
    // Such a call must also leave both the saved and the visit's records untouched.
    for (int32_t id : {0, 28, 44, 54, 67, -3}) {
        EXPECT_EQ(ShowTutorial(id), nullptr) << id;
        EXPECT_FALSE(Player().HasCompletedTutorial(id)) << id;
        EXPECT_FALSE(Player().HasSeenTutorial(id)) << id;
    }
    EXPECT_TRUE(analytics.steps.empty());

    Engine::Screen* ovelia = ShowTutorial(20);
    ASSERT_NE(ovelia, nullptr);
    EXPECT_EQ(FrontName(), "T_eTutorial_OveliaPower");
    EXPECT_EQ(ovelia->GetKind(), 4u);
    EXPECT_TRUE(HasSeenTutorial(20));
    Settle();
    // The popup is closed first so that the next call is a real second showing.
    Hud::GetInstance().PopScreen(true);
    Settle();
    Frames(30);
    EXPECT_EQ(ShowTutorial(20), ovelia) << "one instance per class, reused";
    Settle();
    Engine::Screen* lindra = ShowTutorial(48, true);
    ASSERT_NE(lindra, nullptr);
    EXPECT_EQ(FrontName(), "T_eTutorial_LindraPower");
    // Three showings leave two entries, because the repeat of 20 adds none.
    EXPECT_EQ(analytics.steps, (std::vector<std::string>{"ovelia_pop 20 v1", "lindra_pop 48 v1"}));

    // The visit's list empties when the game screen closes; the saved one keeps them.
    Player().ClearSessionTutorials();
    EXPECT_FALSE(HasSeenTutorial(20));
    EXPECT_TRUE(Player().HasCompletedTutorial(20));
    EXPECT_TRUE(Player().HasCompletedTutorial(48));
}

TEST_F(TutorialScreensTest, ClosingOpenPopupsIsTheCallersChoice)
{
    Start("none");
    Hud& hud = Hud::GetInstance();
    auto* other = hud.ShowPopup<StoreConnectionErrorScreen>(0, false, true, true, false);
    ASSERT_NE(other, nullptr);
    Settle();
    ASSERT_NE(ShowTutorial(1, false), nullptr);
    Settle();
    // Gives a slide-out time to finish. Checked too early, a popup on its way out could still have
    // a parent and pass as kept open.
    Frames(60);
    EXPECT_NE(other->GetParent(), nullptr) << "kept open behind the tutorial";
    ASSERT_NE(ShowTutorial(2, true), nullptr);
    Settle();
    Frames(60);
    EXPECT_EQ(other->GetParent(), nullptr) << "slid out";
    EXPECT_EQ(FrontName(), "T_eTutorial_BounceShots");
}

TEST_F(TutorialScreensTest, OkAndBackCloseUnlessTheControllerVetoesWhichMayCloseItItself)
{
    Start("none");
    Controller holding;
    // The cast gives null for a missing screen as well as for one of another type, so the single
    // assertion below covers both.
    auto* tutorial = dynamic_cast<TutorialBase*>(ShowTutorial(3, false, &holding));
    ASSERT_NE(tutorial, nullptr);
    ShowFully(tutorial);
    Button* ok = OkButton(tutorial);
    ASSERT_NE(ok, nullptr);
    // Fires the button's signal directly, so the test depends on no touch position.
    ok->m_clickSignal.Emit(ok->GetName());
    // The back key counts as handled even when the controller refuses to close.
    EXPECT_TRUE(tutorial->HandleBack());
    Frames(30);
    EXPECT_EQ(Front(), tutorial) << "the controller said no to OK, the back key and every frame";
    EXPECT_FALSE(holding.asked.empty());
    EXPECT_EQ(holding.asked.front(), 3);

    // Answering yes closes it on the next frame without a tap; the controller is then dropped.
    holding.answer = true;
    Frames(1);
    Settle();
    Frames(30);
    EXPECT_NE(Front(), tutorial);
    EXPECT_EQ(tutorial->GetController(), nullptr);

    // Shown again without a controller: the new page's OK is wired once and closes it.
    ASSERT_EQ(ShowTutorial(3), tutorial);
    ShowFully(tutorial);
    // Empties the log so that the last check speaks for the second showing alone.
    holding.asked.clear();
    // The button is looked up again because this showing has a new page, and the earlier pointer
    // belonged to the old one.
    ok = OkButton(tutorial);
    ASSERT_NE(ok, nullptr);
    ok->m_clickSignal.Emit(ok->GetName());
    Settle();
    Frames(30);
    EXPECT_NE(Front(), tutorial);
    EXPECT_TRUE(holding.asked.empty()) << "the first showing's controller is gone";
}

TEST_F(TutorialScreensTest, TheGuestBirdTutorialsOkOpensTheBirdsInfoScreenInItsPlaceWithoutAskingTheController)
{
    Start("none");
    Controller holding;
    auto* tutorial = dynamic_cast<TutorialBase*>(ShowTutorial(LocalGuestBirdUnlockTutorialScreen::kTutorialId, false, &holding));
    ASSERT_NE(tutorial, nullptr);
    ShowFully(tutorial);
    // Frames run while the popup was opening may already have asked the controller, so the log is
    // emptied just before the click.
    holding.asked.clear();
    Button* ok = OkButton(tutorial);
    ASSERT_NE(ok, nullptr);
    ok->m_clickSignal.Emit(ok->GetName());
    // No frame runs between the click and this check, so the info screen has to be in front by the
    // time Emit returns. It also means an entry in the log could come only from the click.
    EXPECT_EQ(FrontName(), LocalGuestBirdUnlockTutorialScreen::kInfoScreen) << "in the tutorial's place";
    EXPECT_TRUE(holding.asked.empty()) << "OK asks no controller";
}

TEST_F(TutorialScreensTest, AControllerDestroyedWhileItsPopupIsOpenIsNeverAskedAgain)
{
    Start("none");
    // Held by a unique_ptr so the test can destroy it in the middle of a showing. The tutorial
    // gets a plain pointer and does not own it.
    auto gone = std::make_unique<Controller>();
    auto* tutorial = dynamic_cast<TutorialBase*>(ShowTutorial(5, false, gone.get()));
    ASSERT_NE(tutorial, nullptr);
    ShowFully(tutorial);
    // Confirms that the veto has kept the popup open, otherwise the destruction below would prove
    // nothing.
    EXPECT_EQ(Front(), tutorial);
    gone.reset();
    EXPECT_EQ(tutorial->GetController(), nullptr);
    Frames(5); // would read the freed controller under the address sanitizer
    // With the controller gone nobody can veto, so the back key now closes the popup.
    EXPECT_TRUE(tutorial->HandleBack());
    Settle();
    Frames(30);
    EXPECT_NE(Front(), tutorial);
}

TEST(TutorialScreensShot, ATutorialPageShowsItsPanelPictureAndOkButton)
{
    Tools::Image image;
    ASSERT_TRUE(Fizzgrove::Testing::ShootGame("--screen T_eTutorial_Match3Bubbles --frames 120", image));
    auto pixel = [&](uint32_t _x, uint32_t _y) {
        // Pixels lie row by row with four bytes each, of which the first three are compared. In an
        // image 100 wide, (5, 5) would start at byte (5 * 100 + 5) * 4 = 2020. The cast makes the
        // index calculation run in size_t.
        const uint8_t* p = &image.pixels[(size_t(_y) * image.width + _x) * 4];
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    // Comes to 40, the offset of a 960-high page centred in 1040 rows, so the samples below fall
    // on rows 490 and 740.
    const uint32_t top = (1040 - 960) / 2;
    // The panel's inside, the picture's middle and the OK button differ from the backdrop.
    const std::string backdrop = pixel(5, 5);
    EXPECT_NE(pixel(320, top + 450), backdrop) << "the tutorial picture";
    EXPECT_NE(pixel(240, top + 700), backdrop) << "the OK button";
    // Comparing the two samples with each other rules out a plain panel that covers both points in
    // one colour.
    EXPECT_NE(pixel(320, top + 450), pixel(240, top + 700));
}

} // namespace
