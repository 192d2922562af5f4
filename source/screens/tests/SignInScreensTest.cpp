// The pieces the landing and title screens are made of.
#include "engine/Core/FrameClock.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/screens/SignInScreen/LoginWallpaper.h"

#include <gtest/gtest.h>

#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

uint64_t s_spinnerClock = 0;
uint64_t SpinnerClock() { return s_spinnerClock; }

// Frames of a fixed length from a clock of the test's own.
class SpinnerFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::ResetFrameClock();
        Engine::SetMaxFrameDelta(1000);
        s_spinnerClock = 1000;
        Engine::SetTickSource(SpinnerClock);
        Engine::Tick();
    }
    void TearDown() override
    {
        Engine::SetTickSource(nullptr);
        Engine::SetMaxFrameDelta(100);
    }
    static void Frame(Engine::Node& _node, uint64_t _ms)
    {
        s_spinnerClock += _ms;
        Engine::Tick();
        _node.UpdateTree();
    }
};

} // namespace

TEST(LoginWallpaper, TheNearestAspectWinsAndTiesGoToTheLaterChoice)
{
    const struct {
        float width;
        float height;
        const char* file;
    } cases[] = {
        {768.0f, 1024.0f, "Login/wp/768x1024.webp"}, // 0.75
        {1080.0f, 1920.0f, "Login/wp/576x1024.webp"}, // 0.5625
        {540.0f, 1080.0f, "Login/wp/576x1152.webp"}, // 0.5
        {544.0f, 1024.0f, "Login/wp/576x1024.webp"}, // 0.53125, as near 0.5 as 0.5625
        {1179.0f, 2556.0f, "Login/wp/576x1152.webp"}, // taller than 1:2
        {1536.0f, 2048.0f, "Login/wp/768x1024.webp"},
        {1242.0f, 2208.0f, "Login/wp/576x1024.webp"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(std::string(LoginWallpaper::ChooseFile(each.width, each.height)), each.file)
            << each.width << "x" << each.height;
}

TEST_F(SpinnerFrames, TheSpinnerTurnsWhileRunningAndStoppedHidesKeepingItsAngle)
{
    Engine::SharedPtr<SpinnerGraphics> spinner(new SpinnerGraphics());
    Engine::Node* sprite = spinner->GetFirstChild();
    ASSERT_NE(sprite, nullptr);
    EXPECT_FALSE(sprite->IsVisible());
    Frame(*spinner, 100);
    EXPECT_EQ(spinner->GetAngle(), 0.0f) << "stopped at construction";

    spinner->Start();
    spinner->Start();
    EXPECT_TRUE(sprite->IsVisible());
    Frame(*spinner, 100);
    EXPECT_FLOAT_EQ(spinner->GetAngle(), 50.0f) << "a second Start does not speed it up";
    // 800 ms turn it 400 degrees, shown as 40 past the 50.
    Frame(*spinner, 800);
    EXPECT_FLOAT_EQ(spinner->GetAngle(), 90.0f);

    spinner->Stop();
    EXPECT_FALSE(sprite->IsVisible());
    Frame(*spinner, 100);
    EXPECT_FLOAT_EQ(spinner->GetAngle(), 90.0f);
    spinner->Start();
    Frame(*spinner, 20);
    EXPECT_FLOAT_EQ(spinner->GetAngle(), 100.0f);
}
