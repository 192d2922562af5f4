/*
 * Plays a scripted interstitial over a small offscreen game and checks it by pixels, touches and
 * the listener's log. The fixture swaps in a tiny main screen and its own draw queue, and a fake
 * clock moves the window from frame to frame. The root layer hook hands the ad code the window's
 * top screen, which is where the card node is later found. A tap on the close control must remove
 * the card and give both drawing and touches back to the game.
 */
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Scenegraph/tests/FakeClock.h"
#include "platform/device/Device.h"
#include "platform/host/FrameCapture.h"
#include "zcs/ads/AdCardNode.h"
#include "zcs/ads/AdsSdkView.h"
#include "zcs/ads/AdsUtils.h"
#include "zcs/ads/tests/AdsTesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace zcs::ads {
namespace {

namespace Engine = Kelvane::Engine;
using Engine::Colour;
using Engine::Vec2;
using testing::AdNetwork;
using testing::Log;

// Differs from the black that a frame is cleared to and from the white close control, so a pixel
// tells which layer drew it.
const Colour kGameColour(uint8_t(200), uint8_t(30), uint8_t(30), uint8_t(255));

// The game screen's surface: red, and it counts the touches it takes.
class Surface : public Engine::ColouredQuad {
public:
    Surface() : ColouredQuad(kGameColour) {}
    bool OnTouchBegin(const Vec2&, const Vec2&) override
    {
        ++touches;
        return true;
    }
    int touches = 0;
};

class GameScreen : public Engine::Screen {
    KELVANE_CLASS(GameScreen, Engine::Screen)
public:
    GameScreen() : Screen(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight, 1, 0, 0, false) {}
};

// The 64 x 48 pixel offscreen view as a screen of 256 x 192 points at a quarter pixel each: the
// card's close control is then 11 pixels square, 2 pixels from the top right corner.
class PresentationTest : public testing::AdsFixture {
protected:
    // The old main screen is saved before it is replaced, since TearDown puts it back for the
    // tests that follow.
    void SetUp() override
    {
        AdsFixture::SetUp();
        ASSERT_NE(Engine::Testing::GetHeadlessView(), nullptr);
        m_screenBefore = Kelvane::Platform::GetMainScreen();
        Kelvane::Platform::SetMainScreen({256.0f, 192.0f, 0.25f});
        Engine::DrawCallQueue::SetCurrent(&m_queue);
    }
    // Runs after the test body, when the window that the root layer hook captured by reference is
    // already gone, so the hook must be cleared here. The queue pointer is cleared too, as the
    // queue dies with the fixture.
    void TearDown() override
    {
        AdsUtils::setRootLayerHook(nullptr);
        AdsUtils::setLabelHooks({});
        Engine::DrawCallQueue::SetCurrent(nullptr);
        Kelvane::Platform::SetMainScreen(m_screenBefore);
        AdsFixture::TearDown();
    }
    // Moves the game on by one 16 ms frame and returns its pixels as a copy. Rendering goes
    // through the queue, so the flush has to come before the pixels are read, and the scratch data
    // is reset only after the flush.
    Kelvane::Host::Image drawFrame(Engine::Window& _window)
    {
        m_clock.Step(16);
        _window.Update();
        Engine::Platform::SetClearColour(Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
        Engine::Platform::BeginFrame();
        Engine::Platform::Clear(true, false);
        _window.GetRoot().Render();
        m_queue.Flush();
        Engine::DrawCall::ResetScratch();
        return Kelvane::Host::ReadFrame(Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
    }
    static Colour at(const Kelvane::Host::Image& _image, int _x, int _y)
    {
        const uint8_t* pixel = _image.PixelAt(_x, _y);
        return Colour(pixel[0], pixel[1], pixel[2], pixel[3]);
    }
    static void touch(Engine::Window& _window, const Vec2& _point)
    {
        _window.OnTouchBegan(_point);
        _window.OnTouchEnded(_point);
    }

    Kelvane::Platform::ScreenBounds m_screenBefore{};
    Engine::Testing::FakeClock m_clock;
    Engine::DrawCallQueue m_queue;
};

TEST_F(PresentationTest, AScriptedInterstitialCoversTheGameUntilItsCloseControlIsTapped)
{
    Engine::Window window;
    GameScreen* screen = window.GetScreen<GameScreen>();
    auto* surface = new Surface();
    surface->SetRect(0, 0, Engine::Testing::kViewWidth, Engine::Testing::kViewHeight);
    surface->SetExtents(Engine::Rect{0, 0, float(Engine::Testing::kViewWidth), float(Engine::Testing::kViewHeight)});
    screen->AddChild(surface);
    window.PushScreen(screen, false, false, false);
    // At most 100 frames of 16 ms, or 1.6 s of fake time, so a transition that never ends fails
    // the assertion below instead of hanging.
    for (int frame = 0; frame < 100 && window.IsTransitioning(); ++frame) {
        m_clock.Step(16);
        window.Update();
    }
    ASSERT_FALSE(window.IsTransitioning());
    AdsUtils::setRootLayerHook([&window] { return static_cast<Engine::Node*>(window.GetTopScreen()); });
    testing::RecordingLabel::install();

    AdNetwork& network = AdNetwork::Named("AdColony");
    // Each advance below outlasts its step: 0.75 s covers the 0.5 s until ready, and 0.5 s after
    // show covers the 0.25 s until shown.
    network.AddStep(AdNetwork::Event::Ready, 0.5);
    network.AddStep(AdNetwork::Event::Shown, 0.25);
    testing::RecordingViewListener listener;
    AdsSdkView view(&listener);
    view.load({{"type", "otherSDK"},
               {"adType", "interstitial"},
               {"sdkConfig", R"([{"sdk":"AdColony","adId":"a","config":{"appId":"app","zoneId":"Z"}}])"}});
    advance(0.75);
    ASSERT_TRUE(view.show("interstitial"));
    advance(0.5);

    const Kelvane::Host::Image shot = drawFrame(window);
    const std::string file =
        (std::filesystem::temp_directory_path() / ("ad-card-" + std::to_string(getpid()) + ".png")).string();
    std::string error;
    ASSERT_TRUE(Kelvane::Host::WritePng(shot, file, error)) << error;
    EXPECT_GT(std::filesystem::file_size(file), 0u);
    std::filesystem::remove(file);
    const Colour card = at(shot, 10, 30);
    EXPECT_NE(card, kGameColour) << "the card covers the game";
    EXPECT_NE(card, Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(255)));
    // The control spans x 51 to 61 and y 2 to 12 (64 - 2 - 11 = 51). So (52, 3) lies just inside
    // its corner, on the white, and (56, 7) is its middle, where the dark mark is.
    EXPECT_EQ(at(shot, 52, 3), Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255))) << "the close control";
    EXPECT_LT(int(at(shot, 56, 7).r), 60) << "the mark on the close control";

    Engine::Node* cardNode = screen->FindDescendant("AdCard");
    ASSERT_NE(cardNode, nullptr);
    // Both casts are unchecked. They hold because the node was found by the card's name and
    // RecordingLabel was installed before the card was made.
    const auto* name = static_cast<const testing::RecordingLabel*>(static_cast<AdCardNode*>(cardNode)->getName().getLabel());
    ASSERT_NE(name, nullptr) << "the card's name is drawn by the toolkit's text node";
    EXPECT_EQ(name->text, "AdColony");
    EXPECT_EQ(name->size, 3);
    EXPECT_EQ(name->centre, Vec2(32, 24));

    // This point is on the card but outside the close control, so the touch must neither reach the
    // surface nor close the card.
    touch(window, Vec2(10, 30));
    EXPECT_EQ(surface->touches, 0) << "the card takes every touch";
    EXPECT_NE(AdNetwork::ShownCard(), nullptr);
    touch(window, Vec2(56, 7));
    EXPECT_EQ(AdNetwork::ShownCard(), nullptr);
    EXPECT_EQ(listener.log, (Log{"READY ''", "impression a interstitial", "SHOWN 'interstitial'",
                                 "HIDDEN 'interstitial'"}));

    const Kelvane::Host::Image after = drawFrame(window);
    EXPECT_EQ(at(after, 10, 30), kGameColour);
    EXPECT_EQ(at(after, 56, 7), kGameColour);
    // The spot that closed the card now belongs to the game. The count is 1, not 2, because the
    // closing tap was not passed down.
    touch(window, Vec2(56, 7));
    EXPECT_EQ(surface->touches, 1) << "the game takes touches again";
}

} // namespace
} // namespace zcs::ads
