// The game against a backend that takes its connections and then answers nothing: the game's
// requests time out, the frames go on, and the player takes the offline road to the map.
#include "source/application/tests/OnlineApplicationFixture.h"
#include "backend/FaultScripts.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/maphud/Hud.h"
#include "source/screens/ContentScreens/NoConnectionPopup.h"
#include "source/screens/SignInScreen/SignInScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

class StalledBackendTest : public Testing::OnlineApplicationTest {
protected:
    // Frames of the game's clock until the condition holds; false when the bound, which only
    // catches a game that waits on the backend, passed first. Keeps the longest frame.
    template <typename F>
    bool FramesUntil(F _condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!_condition() && std::chrono::steady_clock::now() < deadline) {
            const auto start = std::chrono::steady_clock::now();
            m_app->Update(16.0f);
            m_longestFrame = std::max(m_longestFrame, std::chrono::steady_clock::now() - start);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return _condition();
    }

    std::chrono::steady_clock::duration m_longestFrame{};
};

TEST_F(StalledBackendTest, AStalledBackendLeadsThePlayerOnTheOfflineRoadToTheMap)
{
    // Every request waits far longer than any of the game's time-outs.
    backend::Fault stall;
    stall.delayMs = 600000;
    stall.times = 0;
    ASSERT_TRUE(backend().addFault(backend::FaultScripts::kEveryPath, stall));
    m_app.reset(new FGApplication());
    m_app->Initialise();
    Hud& hud = Hud::GetInstance();

    // The title's start-up gives up waiting and shows Play.
    Button* play = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        auto* title = dynamic_cast<SignInScreen*>(hud.GetTopScreen());
        auto* dialog = title != nullptr && title->IsLayoutBound()
            ? dynamic_cast<Dialog*>(title->GetLayout()->FindWidget("button_play"))
            : nullptr;
        play = dialog != nullptr ? dynamic_cast<Button*>(dialog->FindWidget("play_button")) : nullptr;
        return play != nullptr && play->IsVisible() && hud.CanShowScreen();
    })) << "the title's Play; on top: " << hud.GetShownNames().back().CStr();
    play->m_clickSignal.Emit(play->GetName());

    // The map's areas cannot come: the failure popup says so and goes on to the map.
    NoConnectionPopup* failure = nullptr;
    ASSERT_TRUE(FramesUntil([&] {
        failure = dynamic_cast<NoConnectionPopup*>(hud.GetTopScreen());
        return (failure != nullptr && failure->IsLayoutBound() && hud.CanShowScreen())
               || hud.GetCurrentScreenId() == Hud::kMapScreenId;
    })) << "on top: " << hud.GetShownNames().back().CStr();
    if (failure != nullptr) {
        auto* main = dynamic_cast<Dialog*>(failure->GetLayout()->FindWidget("main"));
        auto* button = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("button_update")) : nullptr;
        ASSERT_NE(button, nullptr);
        button->m_clickSignal.Emit(button->GetName());
    }
    EXPECT_TRUE(FramesUntil([&] { return hud.GetCurrentScreenId() == Hud::kMapScreenId && hud.CanShowScreen(); }))
        << "on top: " << hud.GetShownNames().back().CStr();
    // A frame that waited on the stalled backend would take as long as the stall: this bound
    // only catches such a frozen screen.
    const auto longestMs = std::chrono::duration_cast<std::chrono::milliseconds>(m_longestFrame).count();
    RecordProperty("longest_frame_ms", std::to_string(longestMs));
    EXPECT_LT(longestMs, 30000) << "a frame waited on the backend";
}

} // namespace
