// The news popup and the news hub on their shipped layouts: which feed shows when, the
// tabs, and the frame handed to the adverts service.
#include "engine/Core/FrameClock.h"
#include "engine/Core/Platform.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/NewsHubScreen.h"
#include "source/maphud/NewsScreen.h"
#include "source/network/Adverts/AdHelper.h"
#include "source/network/Adverts/AdManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Adverts::AdManager;
using Engine::Testing::TempFolders;

// A missing node is reported as a failure here and then counts as hidden, so
// EXPECT_FALSE(Visible(...)) cannot pass quietly when a widget's name is no longer in the layout.
bool Visible(const Engine::Node* _node)
{
    EXPECT_NE(_node, nullptr);
    return _node != nullptr && _node->IsVisible();
}

std::string Title(const NewsHubScreen& _hub)
{
    return _hub.GetTitleLabel() != nullptr ? _hub.GetTitleLabel()->GetText().CStr() : "";
}

// The picture that marks the feed's frame.
const Widget* FrameImage(const GUIScreen& _screen)
{
    // The name occurs twice: a dialog called news_image holds the picture of the same name.
    // Searching the layout once would give the dialog, not the picture.
    auto* frame = dynamic_cast<Dialog*>(_screen.GetLayout()->FindWidget("news_image"));
    return frame != nullptr ? frame->FindWidget("news_image") : nullptr;
}

class NewsScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::ResetFrameClock();
        // Layouts are loaded from the bundle folder, which is a temporary one here, so the shipped
        // files are copied in before a screen is opened.
        for (const char* layout : {NewsScreen::kLayoutName, NewsHubScreen::kLayoutName})
            TempFolders::Put(folders.Bundle() / layout, TempFolders::Get(std::string(KELVANE_ASSETS_DIR) + layout));
    }
    // Laid out and slid in, as the router does it.
    template <typename T>
    void Open(T& _screen)
    {
        // Update between the two transition calls is what binds the layout, so it has to come
        // before OnTransitionInDone. A failed ASSERT leaves only this helper; the calling test
        // goes on.
        _screen.OnTransitionInStarted();
        _screen.Update();
        ASSERT_TRUE(_screen.IsLayoutBound());
        _screen.OnTransitionInDone();
    }
    template <typename T>
    void Close(T& _screen)
    {
        _screen.OnTransitionOutStarted();
        _screen.OnTransitionOutDone();
    }
    bool FeedShown(int32_t _adType) const { return adverts.IsNewsFeedShown(_adType); }
    // Emits the button's own signal with its name, so the handler the screen connected runs
    // without any touch input.
    void Click(Button* _button) { _button->m_clickSignal.Emit(_button->GetName()); }

    TempFolders folders;
    // The screens are not given this object, yet the feeds they show are read back from it, so it
    // has to live for the whole test.
    AdManager adverts;
};

TEST_F(NewsScreensTest, TheHubShowsOnlyTheCurrentTabsFeedAndSwitchesAtATabsPress)
{
    Engine::SharedPtr<NewsHubScreen> hub(new NewsHubScreen());
    // The tab is set before opening, so the first feed shown is already that of the chosen tab.
    hub->SetTab(NewsHubScreen::kNewsTab);
    Open(*hub);
    EXPECT_TRUE(FeedShown(AdHelper::eNewsFeedLiveOps));
    EXPECT_EQ(Title(*hub), "News");
    EXPECT_FALSE(Visible(FrameImage(*hub))) << "the adverts service draws the feed";
    // Goes through all tabs, so it also proves that the active picture is off on the others and
    // that no badge shows without news to announce.
    for (int32_t tab = 0; tab < NewsHubScreen::kTabCount; ++tab) {
        Button* button = hub->GetTabButton(tab);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(Visible(button->GetWidget("image_active")), tab == NewsHubScreen::kNewsTab) << tab;
        EXPECT_FALSE(Visible(button->GetWidget("image_badge"))) << tab;
        EXPECT_FALSE(Visible(button->GetTextLabel("text_badge_text"))) << tab;
    }

    Click(hub->GetTabButton(NewsHubScreen::kNewsTab));
    EXPECT_TRUE(FeedShown(AdHelper::eNewsFeedLiveOps)) << "the current tab's press does nothing";

    // The press switches at once: the adverts service may never report again.
    Click(hub->GetTabButton(NewsHubScreen::kFanShopTab));
    EXPECT_FALSE(FeedShown(AdHelper::eNewsFeedLiveOps));
    EXPECT_TRUE(FeedShown(AdHelper::eNewsFeedCpl));
    EXPECT_EQ(Title(*hub), "Fan Shop");
    EXPECT_TRUE(Visible(hub->GetTabButton(NewsHubScreen::kFanShopTab)->GetWidget("image_active")));
    EXPECT_FALSE(Visible(hub->GetTabButton(NewsHubScreen::kNewsTab)->GetWidget("image_active")));
    // Reports the placement as ready while its feed is up; neither the feed nor the title may
    // change through it.
    adverts.SetPlacementReady(AdHelper::eNewsFeedCpl, true);
    EXPECT_TRUE(FeedShown(AdHelper::eNewsFeedCpl)) << "a later report keeps the tab";
    EXPECT_EQ(Title(*hub), "Fan Shop");

    Close(*hub);
    EXPECT_FALSE(hub->IsOpen());
    EXPECT_FALSE(FeedShown(AdHelper::eNewsFeedCpl));
    adverts.SetPlacementReady(AdHelper::eNewsFeedCpl, true);
    EXPECT_FALSE(FeedShown(AdHelper::eNewsFeedCpl)) << "a closed hub shows nothing";
    EXPECT_EQ(hub->GetTab(), NewsHubScreen::kFanShopTab) << "kept between openings";
}

TEST_F(NewsScreensTest, TheNewsPopupShowsThePauseFeedWhileSlidInAndIsClosableAgainAtEveryShowing)
{
    Engine::SharedPtr<NewsScreen> news(new NewsScreen());
    int closed = 0;
    int backs = 0;
    // A local struct cannot use the test's local variables directly, so it gets pointers to the
    // screen and to both counters.
    struct Opener {
        NewsScreen* news;
        int* closed;
        int* backs;
        // Runs during Open, so the closable mark is already cleared when the back button and its
        // caption are checked.
        void OnShown() { news->SetClosable(false); }
        void OnClosed() { ++*closed; }
        void OnBack() { ++*backs; }
    } opener{news.Get(), &closed, &backs};
    news->SetSource("game_paused");
    news->SetOnShown({&opener, &Opener::OnShown});
    news->SetOnClosed({&opener, &Opener::OnClosed});
    news->SetOnBack({&opener, &Opener::OnBack});
    Open(*news);
    EXPECT_TRUE(FeedShown(AdHelper::eNewsFeedPause));
    auto* popup = dynamic_cast<Dialog*>(news->GetLayout()->FindWidget("PopUp"));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(Visible(popup->FindWidget("back_button"))) << "the opener cleared the closable mark";
    EXPECT_FALSE(Visible(popup->FindWidget("text_ok"))) << "nor its caption";
    EXPECT_FALSE(Visible(FrameImage(*news))) << "the adverts service draws the feed";
    news->OnBack("");
    EXPECT_EQ(backs, 1);
    Close(*news);
    EXPECT_FALSE(FeedShown(AdHelper::eNewsFeedPause));
    EXPECT_EQ(closed, 1);
    // Closing puts the screen back to its defaults: closable again, the source unknown and the
    // callbacks gone.
    EXPECT_TRUE(news->IsClosable());
    EXPECT_EQ(std::string(news->GetSource().CStr()), "unknown");

    Open(*news);
    // The dialog is looked up again because reopening builds a new layout; the earlier pointer
    // belonged to the old one.
    popup = dynamic_cast<Dialog*>(news->GetLayout()->FindWidget("PopUp"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Visible(popup->FindWidget("back_button"))) << "the callbacks went with the layout";
    EXPECT_TRUE(Visible(popup->FindWidget("text_ok")));
    Close(*news);
    // Still 1 after the second close, as the callback was dropped by the first.
    EXPECT_EQ(closed, 1);
}

TEST_F(NewsScreensTest, EachFeedGetsItsScreensFrameAsFractionsOfTheScreen)
{
    // The screen size is shared by the whole program, so the old values are kept and put back at
    // the end.
    const uint16_t width = Engine::GetScreenWidth();
    const uint16_t height = Engine::GetScreenHeight();
    Engine::SetScreenSize(1280, 2080);
    float rect[4] = {};
    {
        Engine::SharedPtr<NewsScreen> news(new NewsScreen());
        EXPECT_FALSE(news->GetNewsRect(rect)) << "no frame before the layout";
        // OnTransitionInDone is not called before the frame is read, so the popup has not finished
        // sliding in when GetNewsRect answers.
        news->OnTransitionInStarted();
        news->Update();
        ASSERT_TRUE(news->GetNewsRect(rect));
    }
    // The picture is 500 x 560 at layout x 320; the layout scale is 2.
    EXPECT_FLOAT_EQ(rect[2] - rect[0], 1000.0f);
    // The rectangle holds left, top, right and bottom in pixels: 560 layout units times 2 give
    // 1120, and the centre at 320 times 2 gives 640.
    EXPECT_FLOAT_EQ(rect[3] - rect[1], 1120.0f);
    EXPECT_FLOAT_EQ((rect[0] + rect[2]) / 2.0f, 640.0f);
    // On the screen, where the popup rests, not where its panel slides in from.
    EXPECT_GE(rect[1], 0.0f);
    EXPECT_LE(rect[3], 2080.0f);

    int asked = 0;
    adverts.SetNewsRectSource(AdHelper::eNewsFeedPause, [&](float (&_rect)[4]) {
        ++asked;
        std::copy(rect, rect + 4, _rect);
        return true;
    });
    adverts.SetNewsRectSource(AdHelper::eNewsFeedXp, [](float (&)[4]) { return false; });
    // This source would raise the counter too, so asked staying at 1 proves that a placement which
    // is no news feed is not queried.
    adverts.SetNewsRectSource(AdHelper::eExtraLivesVideo, [&](float (&)[4]) { return ++asked > 0; });
    EXPECT_EQ(adverts.SetUpNewsFeeds(), 1) << "a feed without a frame keeps its old one; no other placement is one";
    EXPECT_EQ(asked, 1);
    Engine::SetScreenSize(width, height);
}

} // namespace
} // namespace Kelvane::Fizzgrove
