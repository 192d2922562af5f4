// The daily challenge skip popup over the built bundle: the free and the gold skip by the
// remote price, short of gold, a paid skip replacing the challenge, and the quest's bar.
#include "source/screens/DailyChallengeScreen/DailyChallengeSkipScreen.h"

#include "assets/tests/BundleApplication.h"
#include "engine/Application/Application.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/Questbook/Evaluator.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/hud/ProgressBar.h"
#include "source/game/hud/QuestProgressController.h"
#include "source/gui/Button.h"
#include "source/gui/Scene.h"
#include "source/screens/DailyChallengeScreen/DailyQuestWidget.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "testsupport/JsonTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

// Two "Medium" quests of the daily book counting a statistic that stands at 3 of 10, the
// player's challenges drawn from them, and the skip popup for "Medium" at the given price.
class DailyChallengeSkipScreenTest : public ::testing::Test {
protected:
    // The application points the file layer at the bundle when first made: made before the
    // case's own folders, those put the bundle's folders back, not the process's defaults.
    static void SetUpTestSuite() { Content::Testing::TestApplication(); }
    void SetUp() override
    {
        Engine::Application* application = Content::Testing::TestApplication();
        ASSERT_NE(application, nullptr) << "no offscreen GL context";
        // The application is shared by all cases of the suite, so a component is added only if an
        // earlier case has not done so.
        if (application->GetComponent<Questbook::Evaluator>() == nullptr)
            application->AddComponent(new Questbook::Evaluator());
        // The count is a constant 3, so the quest's progress is known without playing anything.
        application->GetComponent<Questbook::Evaluator>()->RegisterNumericFunction(
            "SkipTestCount", [](const Questbook::Params&) { return 3; });
        if (application->GetComponent<Questbook::QuestbookDaily>() == nullptr)
            application->AddComponent(new Questbook::QuestbookDaily());
        // The "%s" is a plain marker that fill replaces, not a printf format. With 3 counted
        // against the required 10, each quest stands at 0.3.
        const std::string quest = R"("Difficulty": "%s", "Functions": [{"Name": "SkipTestCount", "Type": "number",
            "Requirement": {"Value": 10}}])";
        auto fill = [&quest](const char* _difficulty) {
            std::string text = quest;
            // Works on a copy of the template, so the marker is still there for the next
            // difficulty.
            text.replace(text.find("%s"), 2, _difficulty);
            return text;
        };
        // "Medium" has two quests so that a skip has another one to draw; "Easy" and "Hard" have
        // one each.
        application->GetComponent<Questbook::QuestbookDaily>()->Deserialise(Testing::Parse(
            "[{\"Name\": \"e\", \"Hash\": 1, " + fill("Easy") + "}, {\"Name\": \"m1\", \"Hash\": 2, " + fill("Medium")
            + "}, {\"Name\": \"m2\", \"Hash\": 3, " + fill("Medium") + "}, {\"Name\": \"h\", \"Hash\": 4, "
            + fill("Hard") + "}]"));
        if (DailyChallengesSettings::Find() == nullptr)
            application->AddComponent(new DailyChallengesSettings());
        // The player's profile lives in the case's own folders, which hold the layout.
        for (const char* layout : {DailyChallengeSkipScreen::kLayoutName, "screen_daily_challenge_rows.json"})
            std::filesystem::copy_file(std::filesystem::path(KELVANE_BUNDLE) / layout, folders.Bundle() / layout);
        // The view's size while this test runs; the program's other tests get theirs back.
        m_screenSize = Engine::Vec2(Engine::GetScreenWidth(), Engine::GetScreenHeight());
        Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
        // Screens left by an earlier case go before the player they may show is reset.
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
        // Comes last because the day is drawn from the book filled above and stored in the player
        // just reset. If no day can start, the case ends here.
        ASSERT_TRUE(Player().GetDailyChallenges().StartDay(20000, application->GetComponent<Questbook::QuestbookDaily>()));
    }
    void TearDown() override
    {
        // Puts back the size saved in SetUp, as the screen size is global to the program.
        Engine::SetScreenSize(uint32_t(m_screenSize.x), uint32_t(m_screenSize.y));
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }
    // Looks the player up at each call, so no reference is kept across a ResetPlayer.
    static TQNPlayer& Player() { return *ProgressLogic::GetInstance().GetPlayer(); }
    // The popup shown for "Medium" at _price, its layout loaded.
    DailyChallengeSkipScreen* Show(uint32_t _price)
    {
        // The price goes into the settings before the popup exists. For 50 the text read is
        // {"daily_challenges": {"daily_skips_gold_price": 50}}.
        DailyChallengesSettings::Find()->ReadSettings(
            Testing::Parse(R"({"daily_challenges": {"daily_skips_gold_price": )" + std::to_string(_price) + "}}"));
        auto* screen = Hud::GetInstance().ShowPopup<DailyChallengeSkipScreen>();
        if (screen == nullptr)
            return nullptr;
        // The difficulty must be known before the layout is requested, since the layout shows that
        // difficulty's quest. Update then runs once, after which the layout has to be bound.
        screen->SetDifficulty("Medium");
        screen->OnLayoutRequested();
        screen->Update();
        // Null stands for a popup that did not open as well as for one whose layout failed to
        // bind, so callers need a single check.
        return screen->IsLayoutBound() ? screen : nullptr;
    }
    // Being a member, it is made before SetUp and destroyed after TearDown, so the folders still
    // exist while the player is reset.
    Engine::Testing::TempFolders folders;
    Engine::Vec2 m_screenSize;
    static std::string Text(Engine::Node* _root, const char* _name)
    {
        // A missing label or a widget of another type gives "(none)", which makes the text
        // comparison fail readably where a null pointer would crash.
        auto* label = dynamic_cast<TextLabel*>(_root->FindDescendant(_name));
        return label != nullptr ? label->GetText().CStr() : "(none)";
    }
};

TEST_F(DailyChallengeSkipScreenTest, TheRemotePriceChoosesTheFreeOrTheGoldButtonAndItsTexts)
{
    // A price of 0 selects the free skip.
    DailyChallengeSkipScreen* screen = Show(0);
    ASSERT_NE(screen, nullptr);
    Engine::Node* root = screen->GetLayout();
    EXPECT_NE(root->FindDescendant("skip_free_button"), nullptr);
    EXPECT_EQ(root->FindDescendant("skip_price_button"), nullptr);
    EXPECT_EQ(Text(root, "text_1"), "Do you want to Skip this Quest?");
    EXPECT_EQ(Text(root, "text_2"), "You can only skip one quest per day.");
    // A quest at 3 of 10: its numbers and a bar at three tenths, standing there at once.
    ASSERT_NE(screen->GetQuestPanel(), nullptr);
    EXPECT_EQ(screen->GetQuestPanel()->GetProgress(), 3);
    EXPECT_EQ(screen->GetQuestPanel()->GetTarget(), 10u);
    ASSERT_NE(screen->GetQuestPanel()->GetBar(), nullptr);
    EXPECT_FLOAT_EQ(screen->GetQuestPanel()->GetBar()->GetCurrent(), 0.3f);
    Hud::GetInstance().PopScreen();
    // The popup has left the screen stack but is still used here: the difficulty is cleared by the
    // unloading, which is why Show sets it each time.
    screen->UnloadLayout();
    EXPECT_EQ(screen->GetDifficulty(), Engine::String()) << "forgotten with the layout";

    screen = Show(50);
    ASSERT_NE(screen, nullptr);
    // The root is fetched again because the first layout was unloaded; searching the old pointer
    // would read a dead tree.
    root = screen->GetLayout();
    EXPECT_EQ(root->FindDescendant("skip_free_button"), nullptr);
    ASSERT_NE(root->FindDescendant("skip_price_button"), nullptr);
    EXPECT_EQ(Text(root, "label_gold"), "50");
    EXPECT_EQ(Text(root, "text_1"), "Do you want to use Gold to");
    EXPECT_EQ(Text(root, "text_2"), "Skip this quest?");
}

TEST_F(DailyChallengeSkipScreenTest, AGoldSkipSpendsThePriceOrOpensTheShopWhenShort)
{
    DailyChallengeSkipScreen* screen = Show(50);
    ASSERT_NE(screen, nullptr);
    int skipped = 0;
    // A local struct cannot use the variables of the function around it, so the count is reached
    // through a pointer that must be set before the first signal.
    struct Counter : Crosslane_Legacy::SignalListener {
        int* count;
        void On() { ++*count; }
    } counter;
    counter.count = &skipped;
    screen->m_questSkipped.Connect({&counter, &Counter::On});

    // Ten short of the price of 50, so the press must leave gold, skips and the signal untouched.
    Player().GetGoldCurrency().Set(40);
    // The handler is called directly with the button's name; no touch is simulated.
    screen->OnGoldSkipPressed("skip_price_button");
    EXPECT_EQ(Player().GetGoldCurrency().Get(), 40) << "nothing spent";
    EXPECT_EQ(Player().GetDailyChallenges().GetSkipsUsed(), 0u) << "nothing skipped";
    EXPECT_EQ(skipped, 0);
    EXPECT_NE(Hud::GetInstance().GetTopScreen(), screen) << "the gold shop (or its notice) opened over it";

    // Removes the refused popup together with whatever opened over it, so the second attempt
    // begins with an empty stack.
    Hud::GetInstance().Reset();
    screen = Show(50);
    ASSERT_NE(screen, nullptr);
    // The popup shown now needs its own connection. The count is still 0 from the refused attempt,
    // so the 1 expected below comes from this press alone.
    screen->m_questSkipped.Connect({&counter, &Counter::On});
    // Exactly the price: the boundary at which the skip is still affordable and leaves nothing.
    Player().GetGoldCurrency().Set(50);
    screen->OnGoldSkipPressed("skip_price_button");
    EXPECT_EQ(Player().GetGoldCurrency().Get(), 0);
    // The spending must also reach the day's statistic, not only the balance.
    EXPECT_EQ(Player().GetDailyStat(DailyChallengesSaveData::kDaily_GoldSpent), 50);
    EXPECT_EQ(Player().GetDailyChallenges().GetSkipsUsed(), 1u);
    EXPECT_NE(Player().GetDailyChallenges().GetQuestData("Medium")->m_skipTimeStamp, 0u) << "a new draw";
    EXPECT_EQ(skipped, 1);
    EXPECT_TRUE(Hud::GetInstance().GetShownNames().empty()) << "the popup closed";
}

TEST_F(DailyChallengeSkipScreenTest, TheQuestRowsSkipButtonOpensThePopupWhileSkipsRemain)
{
    // No price is given here, and the popup is later left through its free skip.
    DailyChallengesSettings::Find()->ReadSettings(Testing::Parse(R"({"daily_challenges": {}})"));
    // This layout is one of the two files SetUp copied into the case's own folder.
    Engine::SharedPtr<Scene> rows(Scene::Load("screen_daily_challenge_rows.json"));
    ASSERT_NE(rows.Get(), nullptr);
    Engine::SharedPtr<DailyQuestWidget> row(new DailyQuestWidget("Medium", rows->CreateDialog("daily_quest_comp")));
    // The button's visibility is read only after an Update.
    row->Update();
    auto* skip = dynamic_cast<Button*>(row->FindWidget("button_skip"));
    ASSERT_NE(skip, nullptr);
    EXPECT_TRUE(skip->IsVisible()) << "one skip a day, none used";
    // Emitting the signal takes the place of a tap and runs whatever the row connected to its
    // button.
    skip->m_clickSignal.Emit(skip->GetName());
    // The row opens the popup itself, so the test gets it from the top of the stack. The
    // difficulty it carries shows that the row passed on its own.
    auto* popup = dynamic_cast<DailyChallengeSkipScreen*>(Hud::GetInstance().GetTopScreen());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetDifficulty(), Engine::String("Medium"));

    // The free skip replaces the quest and uses the day's skip: the row has no skip left.
    popup->OnLayoutRequested();
    // The same loading steps as in Show, done by hand because the popup was not opened through it.
    popup->Update();
    ASSERT_TRUE(popup->IsLayoutBound());
    popup->OnFreeSkipPressed("skip_free_button");
    EXPECT_EQ(Player().GetDailyChallenges().GetSkipsUsed(), 1u);
    // A second row built after the skip must find from the player's data that the day's one skip
    // is gone.
    Engine::SharedPtr<DailyQuestWidget> again(new DailyQuestWidget("Medium", rows->CreateDialog("daily_quest_comp")));
    again->Update();
    EXPECT_FALSE(again->FindWidget("button_skip")->IsVisible());
}

} // namespace
} // namespace Kelvane::Fizzgrove
