// The free-lives hub over the built bundle: the lives a video gives, the video started
// through the ad manager's free-lives advert, the hearts of a payout drawn headless and the
// payout dropped when the player leaves during the video.
#include "source/screens/FreeLives/FreeLivesHubScreen.h"

#include "assets/tests/BundleApplication.h"
#include "crosslane/Hivelet/tests/ShowingAdsService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/LivesInventoryComponent.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/actors/CollectionAnimation.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/network/Adverts/AdManager.h"
#include "source/network/Adverts/ProviderHivelet.h"
#include "source/screens/Loading/SpinnerGraphics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

using Engine::Adverts::AdManager;

// The game's side of the free-lives advert: the offer stands and the lives are counted here.
class HubLivesHost : public Engine::Adverts::AdManagerHost {
public:
    int32_t GetFreeLivesAdState() override { return AdManager::kFreeLivesOffered; }
    int32_t GetLives() override { return lives; }
    int32_t GetLivesToGift() override { return 5; }
    void GrantLives(int32_t _lives) override { lives += _lives; }
    void SendAdsEvent(const char*, const Engine::String&) override {}
    void PauseSound() override {}
    void ResumeSound() override {}
    void StopMusic() override {}

    int32_t lives = 2;
};

// The advert network's report of a free-lives reward (1 shown, 3 rewarded).
void Report(int32_t _result)
{
    Engine::Adverts::IncentivisedAdRewardData reward{_result, ""};
    AdManager::GetIncentivisedRewardChannel()->Fire(&reward);
}

class FreeLivesHubScreenTest : public ::testing::Test {
protected:
    // The backend provider shows through the kit's ads service, which it finds when made.
    static void SetUpTestSuite()
    {
        auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
        if (registry->GetService<Crosslane_Legacy::Hivelet::HiveletAdsService>() == nullptr)
            registry->AddService(new Crosslane_Legacy::Hivelet::Testing::ShowingAdsService());
    }
    void SetUp() override
    {
        Engine::Application* application = Content::Testing::TestApplication();
        ASSERT_NE(application, nullptr) << "no offscreen GL context";
        if (AdManager::GetInstance() == nullptr)
            application->AddComponent(new AdManager());
        // The panels' pictures, before the case's own folders hide the bundle; the player's
        // profile lives in those folders.
        Content::Testing::LoadBundlePack("GUI");
        folders = std::make_unique<Engine::Testing::TempFolders>();
        std::filesystem::copy_file(std::filesystem::path(KELVANE_BUNDLE) / FreeLivesHubScreen::kLayoutName,
                                   folders->Bundle() / FreeLivesHubScreen::kLayoutName);
        // The view's size while this test runs; the program's other tests get theirs back.
        m_screenSize = Engine::Vec2(Engine::GetScreenWidth(), Engine::GetScreenHeight());
        Engine::SetScreenSize(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
        Lives().Set(2);
        Lives().SyncDisplayed();
        AdManager::SetHost(&host);
        AdManager::GetInstance()->AddProvider(&backend);
        screen = new FreeLivesHubScreen();
        screen->OnLayoutRequested();
        screen->Update();
        ASSERT_TRUE(screen->IsLayoutBound());
    }
    void TearDown() override
    {
        Engine::SetScreenSize(uint32_t(m_screenSize.x), uint32_t(m_screenSize.y));
        if (screen)
            screen->UnloadLayout();
        AdManager::GetInstance()->ClearProviders();
        AdManager::SetHost(nullptr);
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }
    static CurrencyComponent& Lives() { return ProgressLogic::GetInstance().GetPlayer()->GetLivesInventory().GetLivesCurrency(); }
    std::string Text(const char* _panel, const char* _name)
    {
        Engine::Node* panel = screen->GetLayout()->FindDescendant(_panel);
        auto* label = panel != nullptr ? dynamic_cast<TextLabel*>(panel->FindDescendant(_name)) : nullptr;
        return label != nullptr ? label->GetText().CStr() : "(none)";
    }
    bool Visible(const char* _panel) { return screen->GetLayout()->FindDescendant(_panel)->IsVisible(); }

    std::unique_ptr<Engine::Testing::TempFolders> folders;
    Engine::Vec2 m_screenSize;
    HubLivesHost host;
    Engine::Adverts::ProviderHivelet backend;
    Engine::SharedPtr<FreeLivesHubScreen> screen;
};

TEST(FreeLivesHubGift, TheShownGiftNeverFillsPastFiveLives)
{
    struct Case {
        int32_t lives;
        int32_t gift;
        int32_t shown;
    };
    for (const Case& c : {Case{3, 5, 2}, Case{0, 5, 5}, Case{1, 2, 2}, Case{1, 5, 4}, Case{5, 5, 0}})
        EXPECT_EQ(FreeLivesHubScreen::GetShownGift(c.lives, c.gift), c.shown) << c.lives << " lives, gift " << c.gift;
}

TEST_F(FreeLivesHubScreenTest, APayoutFliesOneHeartPerLifeAndTheShownLivesNeverPassTheRealCount)
{
    // Offline the offer does not stand: the watch panel, its button opening nothing but the video.
    EXPECT_TRUE(Visible("watch_video"));
    EXPECT_FALSE(Visible("lives_added"));
    EXPECT_FALSE(Visible("lives_full"));
    EXPECT_EQ(Text("watch_video", "text_value"), "x3") << "two lives and a gift of five";
    EXPECT_EQ(Text("lives_added", "text_value"), "x3");

    screen->OnWatchPressed("button_watch");
    ASSERT_TRUE(screen->IsWaitingForVideo());
    ASSERT_NE(screen->GetSpinner(), nullptr);
    EXPECT_TRUE(screen->GetSpinner()->IsRunning());
    // Real lives 4, shown 1: three hearts may raise the shown count to 4 and no further.
    Lives().Set(4);
    Lives().SetDisplayed(1);
    Report(1);
    Report(3);
    EXPECT_FALSE(screen->IsWaitingForVideo()) << "the handler let go of the signal";
    EXPECT_FALSE(Visible("watch_video"));
    EXPECT_TRUE(Visible("lives_added"));
    const auto& hearts = screen->GetHearts();
    ASSERT_EQ(hearts.size(), 3u) << "the host's two lives and a gift of five pay three";
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(hearts[i]->GetSettings().delay, 300u * i);
        EXPECT_EQ(hearts[i]->GetSettings().soundId, int32_t(167 + i));
        EXPECT_EQ(hearts[i]->GetSettings().type, FreeLivesHubScreen::kHeartKind);
    }

    // Drawn headless during the payout: the lives-added panel is on screen.
    for (int frame = 0; frame < 10; ++frame)
        screen->UpdateScreen(16);
    EXPECT_EQ(hearts.size(), 3u) << "still in flight";
    // The panel's heart stands at (270, 400) of the 640 x 960 layout.
    const float width = Engine::GetScreenWidth();
    const float height = Engine::GetScreenHeight();
    const float scale = GUIScreen::LayoutScale(width, height);
    const Engine::Vec2 offset = GUIScreen::LayoutOffset(width, height);
    const int x = int((offset.x + 270.0f * scale) * Engine::Testing::kViewWidth / width);
    const int y = int((offset.y + 400.0f * scale) * Engine::Testing::kViewHeight / height);
    // With the main panel out of the way, the lives-added panel is what stands there.
    Engine::Node* main = screen->GetLayout()->FindDescendant("main");
    Engine::Node* added = screen->GetLayout()->FindDescendant("lives_added");
    ASSERT_NE(main, nullptr);
    main->SetVisible(false);
    Content::Testing::DrawFrame(*screen);
    const Engine::Colour shown = Engine::Testing::ReadPixel(x, y);
    added->SetVisible(false);
    Content::Testing::DrawFrame(*screen);
    added->SetVisible(true);
    main->SetVisible(true);
    const Engine::Colour hidden = Engine::Testing::ReadPixel(x, y);
    EXPECT_GT(int(shown.r) + shown.g + shown.b, 150) << "the lives-added panel during the payout";
    EXPECT_LT(int(hidden.r) + hidden.g + hidden.b, 30) << "nothing else there";

    for (int frame = 0; frame < 200 && !hearts.empty(); ++frame)
        screen->UpdateScreen(16);
    EXPECT_TRUE(hearts.empty());
    EXPECT_EQ(Lives().GetDisplayed(), 4) << "never past the real count";
}

TEST_F(FreeLivesHubScreenTest, LeavingDuringTheVideoDropsThePayoutAndNoVideoOpensTheNoAdvertsPopup)
{
    screen->OnWatchPressed("button_watch");
    ASSERT_TRUE(screen->IsWaitingForVideo());
    Lives().SetDisplayed(0);
    screen->UnloadLayout();
    EXPECT_FALSE(screen->IsWaitingForVideo());
    EXPECT_EQ(Lives().GetDisplayed(), Lives().Get()) << "the real lives shown again";
    Report(1);
    Report(3);
    EXPECT_TRUE(screen->GetHearts().empty()) << "a late payout does not animate";

    AdManager::GetInstance()->ClearProviders();
    screen->OnWatchPressed("button_watch");
    EXPECT_FALSE(screen->IsWaitingForVideo());
    EXPECT_EQ(Hud::GetInstance().GetShownNames(), std::vector<Engine::String>{"NoAdvertsAvailable"});
}

} // namespace
} // namespace Kelvane::Fizzgrove
