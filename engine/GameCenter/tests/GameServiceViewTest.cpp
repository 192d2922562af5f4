#include "assets/tests/BundleApplication.h"
#include "engine/Core/Platform.h"
#include "engine/GameCenter/GameCenterComponent.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "engine/Scenegraph/Window.h"
#include "platform/gameservice/GameService.h"

#include "engine/Scenegraph/tests/FakeClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace Kelvane::Engine::GameCenter {
namespace {

using Testing::kViewHeight;
using Testing::kViewWidth;
using Testing::ReadPixel;
namespace fs = std::filesystem;

// The screen the view lays itself out on; frames show it, or a part of it, in the 64 x 48 view.
constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 480.0f;
const Colour kGameColour(uint8_t(0), uint8_t(200), uint8_t(0));

bool Near(const Colour& _a, const Colour& _b)
{
    return std::abs(int(_a.r) - _b.r) <= 3 && std::abs(int(_a.g) - _b.g) <= 3 && std::abs(int(_a.b) - _b.b) <= 3;
}

// The game's window over the bundle's application, the game's frame a green screen; the
// game has reported two scores and one achievement through the component.
class GameServiceViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(Content::Testing::BundleAssets(), nullptr);
        Content::Testing::LoadBundlePack("fonts_EN");
        Localization::LoadLanguageFonts(0, true);
    }

    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("game_service_view_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        m_service = std::make_unique<GameService::Service>(GameService::Settings{m_folder.string(), true, "Robin"});
        GameService::Service::SetShared(m_service.get());
        m_window = std::make_unique<Window>();
        // After the window: the first window over a GL view takes the view's size as the screen's.
        SetScreenSize(uint32_t(kScreenWidth), uint32_t(kScreenHeight));
        auto* game = new ColouredQuad(kGameColour);
        game->SetRect(0.0f, 0.0f, kScreenWidth, kScreenHeight);
        m_window->GetRoot().AddChild(game);
        m_component = std::make_unique<GameCenterComponent>();
        m_component->Initialise();
        m_component->QueueScore("stars", 1200);
        m_component->QueueScore("level_7", 30);
        m_component->QueueAchievement("first_win", 50);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((m_service->GetLeaderboardRows().size() < 2 || m_service->GetAchievementRows().empty())
               && std::chrono::steady_clock::now() < deadline) {
            m_component->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void TearDown() override
    {
        m_component.reset();
        m_window.reset();
        GameService::Service::SetShared(nullptr);
        m_service.reset();
        fs::remove_all(m_folder);
    }

    // The view the component put over the game: the window's last child.
    GameServiceView* ShownView()
    {
        Node* last = nullptr;
        for (Node* child = m_window->GetRoot().GetFirstChild(); child != nullptr; child = child->GetNextSibling())
            last = child;
        return IsInstanceOf<GameServiceView>(last) ? static_cast<GameServiceView*>(last) : nullptr;
    }

    // A frame of the window showing the screen from (_x, _y) at the scale.
    void DrawRegion(float _x, float _y, float _scale)
    {
        Node& root = m_window->GetRoot();
        root.SetScale(Vec3(_scale, _scale, 1.0f));
        root.SetPosition(Vec2(-_x * _scale, -_y * _scale));
        Content::Testing::DrawFrame(root);
    }
    // The whole screen in the view.
    void DrawScreen() { DrawRegion(0.0f, 0.0f, float(kViewWidth) / kScreenWidth); }
    static Colour ScreenPixel(float _x, float _y)
    {
        const float scale = float(kViewWidth) / kScreenWidth;
        return ReadPixel(int(_x * scale), int(_y * scale));
    }
    // Pixels of white text in a screen rectangle, drawn at half size a view's worth at a time.
    int InkIn(float _x0, float _y0, float _x1, float _y1)
    {
        constexpr float kScale = 0.5f;
        int ink = 0;
        for (float top = _y0; top < _y1; top += float(kViewHeight) / kScale)
            for (float left = _x0; left < _x1; left += float(kViewWidth) / kScale) {
                DrawRegion(left, top, kScale);
                for (int y = 0; y < std::min(kViewHeight, int((_y1 - top) * kScale)); ++y)
                    for (int x = 0; x < std::min(kViewWidth, int((_x1 - left) * kScale)); ++x) {
                        const Colour pixel = ReadPixel(x, y);
                        ink += int(pixel.r) + pixel.g + pixel.b > 3 * 160 ? 1 : 0;
                    }
            }
        return ink;
    }

    fs::path m_folder;
    std::unique_ptr<GameService::Service> m_service;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<GameCenterComponent> m_component;
};

TEST_F(GameServiceViewTest, EachViewDrawsItsRowsAndClosesBackToTheGame)
{
    ASSERT_NE(Testing::GetHeadlessView(), nullptr) << "no offscreen GL context";
    struct Case {
        const char* name;
        void (GameCenterComponent::*show)();
        uint32_t rows;
    };
    const Case cases[] = {{"leaderboards", &GameCenterComponent::ShowLeaderboards, 2},
                          {"achievements", &GameCenterComponent::ShowAchievements, 1}};
    for (const Case& c : cases) {
        DrawScreen();
        EXPECT_TRUE(Near(ScreenPixel(320.0f, 240.0f), kGameColour)) << c.name << ": the game before";

        (m_component.get()->*c.show)();
        m_component->Update();
        GameServiceView* view = ShownView();
        ASSERT_NE(view, nullptr) << c.name;
        EXPECT_EQ(view->GetShownRowCount(), c.rows) << c.name;
        DrawScreen();
        const Rect panel = view->GetPanelRect();
        const Rect close = view->GetCloseRect();
        EXPECT_TRUE(Near(ScreenPixel(panel.maxX - 12.0f, panel.minY + 12.0f), GameServiceView::kPanelColour)) << c.name;
        EXPECT_TRUE(Near(ScreenPixel(close.minX + 8.0f, close.minY + 8.0f), GameServiceView::kButtonColour)) << c.name;
        const Colour dimmed = ScreenPixel(8.0f, 240.0f);
        EXPECT_LT(int(dimmed.g), int(kGameColour.g) / 2) << c.name << ": the game dimmed beside the panel";

        // Each row shows its name on the left and its value on the right; past the rows, nothing.
        for (uint32_t row = 0; row <= c.rows; ++row) {
            const Rect band = view->GetRowRect(row);
            const float middle = (band.minX + band.maxX) / 2.0f;
            const bool shown = row < c.rows;
            EXPECT_EQ(InkIn(band.minX, band.minY, middle, band.maxY) > 0, shown) << c.name << " row " << row << " name";
            EXPECT_EQ(InkIn(middle, band.minY, band.maxX, band.maxY) > 0, shown) << c.name << " row " << row << " value";
        }
        EXPECT_GT(InkIn(close.minX, close.minY, close.maxX, close.maxY), 0) << c.name << ": the button's label";

        // A tap on the close button closes the service's screen; the next frame is the game's.
        const Vec2 tap((close.minX + close.maxX) / 2.0f, (close.minY + close.maxY) / 2.0f);
        m_window->GetRoot().SetScale(Vec3(1.0f, 1.0f, 1.0f));
        m_window->GetRoot().SetPosition(Vec2(0.0f, 0.0f));
        m_window->OnTouchBegan(tap);
        m_window->OnTouchEnded(tap);
        EXPECT_FALSE(m_service->GetPresentedView().has_value()) << c.name;
        m_component->Update();
        DrawScreen();
        EXPECT_TRUE(Near(ScreenPixel(320.0f, 240.0f), kGameColour)) << c.name << ": the game after";
        EXPECT_TRUE(Near(ScreenPixel(8.0f, 240.0f), kGameColour)) << c.name << ": no dimming left";
    }
}

// The back key closes the service's panel, not the popup behind it; once the panel is gone the
// key is the popup's again.
TEST_F(GameServiceViewTest, TheBackKeyClosesThePanelBeforeThePopupBehindIt)
{
    struct Behind : Screen {
        Behind() : Screen(kScreenWidth, kScreenHeight, 1.0f, 0.0f, 0.0f, false) {}
        bool HandleBack() override
        {
            ++backs;
            return true;
        }
        int backs = 0;
    };
    SharedPtr<Behind> popup(new Behind());
    Testing::FakeClock clock;
    m_window->PushPopup(popup.Get(), false, false, false);
    for (int frame = 0; frame < 100 && m_window->IsTransitioning(); ++frame) {
        clock.Step(16);
        m_window->Update();
    }
    ASSERT_FALSE(m_window->IsTransitioning());
    m_component->ShowLeaderboards();
    m_component->Update();
    ASSERT_NE(ShownView(), nullptr);
    EXPECT_TRUE(m_window->OnBack());
    EXPECT_FALSE(m_service->GetPresentedView().has_value());
    EXPECT_EQ(popup->backs, 0);
    m_component->Update();
    EXPECT_EQ(ShownView(), nullptr);
    EXPECT_TRUE(m_window->OnBack());
    EXPECT_EQ(popup->backs, 1);
}

} // namespace
} // namespace Kelvane::Engine::GameCenter

namespace Kelvane::Engine::GameCenter {
namespace {

// A presenter that records what it was asked to show.
struct RecordingPresenter : IServiceViewPresenter {
    bool PresentServiceView(bool _achievements, const std::vector<Entry>& _entries) override
    {
        ++presented;
        achievements = _achievements;
        entries = _entries;
        return accept;
    }
    void DismissServiceView() override { ++dismissed; }

    bool accept = true;
    int presented = 0;
    int dismissed = 0;
    bool achievements = false;
    std::vector<Entry> entries;
};

TEST_F(GameServiceViewTest, APresenterDrawsTheViewInsteadOfThePlainPanel)
{
    RecordingPresenter presenter;
    m_component->SetViewPresenter(&presenter);

    // Refused at first (the game cannot show a popup now): asked again on the next frame.
    presenter.accept = false;
    m_component->ShowLeaderboards();
    m_component->Update();
    presenter.accept = true;
    m_component->Update();
    m_component->Update();
    EXPECT_EQ(presenter.presented, 2);
    EXPECT_FALSE(presenter.achievements);
    EXPECT_EQ(ShownView(), nullptr) << "no plain panel beside the game's popup";
    ASSERT_EQ(presenter.entries.size(), 2u);
    bool stars = false;
    for (const IServiceViewPresenter::Entry& entry : presenter.entries)
        stars = stars || (entry.identifier == "stars" && entry.value == 1200 && entry.rank >= 1);
    EXPECT_TRUE(stars) << "the reported score reaches the presenter with its rank";

    // The player's close finishes the service's view, and the presenter is told once.
    m_component->FinishView();
    EXPECT_FALSE(m_service->GetPresentedView().has_value());
    m_component->Update();
    m_component->Update();
    EXPECT_EQ(presenter.dismissed, 1);

    m_component->ShowAchievements();
    m_component->Update();
    EXPECT_TRUE(presenter.achievements);
    ASSERT_EQ(presenter.entries.size(), 1u);
    EXPECT_EQ(presenter.entries[0].identifier, "first_win");
    EXPECT_EQ(presenter.entries[0].value, 50);
    m_component->SetViewPresenter(nullptr);
}

} // namespace
} // namespace Kelvane::Engine::GameCenter
