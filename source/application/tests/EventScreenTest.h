#pragma once
// A fixture for the event screens' tests: the game started offline, with the screen views it
// reports kept in m_capture.
#include "engine/Core/Platform.h"
#include "engine/Graphics/GLRenderer.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Signals/SignalListener.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/gui/GUIScreen.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

#include <array>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Testing {

class EventScreenTest : public RunningGameTest {
protected:
    void SetUp() override
    {
        RunningGameTest::SetUp();
        if (HasFatalFailure())
            return;
        // The game's window sets the graphics up afresh over the view, as for every game but
        // the first of a program: the screen is the view's size, whichever test runs first.
        Engine::Platform::ShutdownGraphics();
        Start("none");
        ClientSideAnalytics::GetInstance().eventSent.Connect({&m_capture, &Capture::On});
    }
    void TearDown() override
    {
        ClientSideAnalytics::GetInstance().eventSent.Disconnect({&m_capture, &Capture::On});
        RunningGameTest::TearDown();
    }

    // The frame now, one pixel of the headless view per entry.
    std::vector<Engine::Colour> Frame()
    {
        m_app->Render();
        std::vector<Engine::Colour> pixels;
        for (int y = 0; y < Engine::Testing::kViewHeight; ++y)
            for (int x = 0; x < Engine::Testing::kViewWidth; ++x)
                pixels.push_back(Engine::Testing::ReadPixel(x, y));
        return pixels;
    }
    // The view pixel a layout point lands on: the canvas fitted to the screen, drawn onto the view.
    static std::array<int, 2> ViewPixel(float _x, float _y)
    {
        const float width = Engine::GetScreenWidth();
        const float height = Engine::GetScreenHeight();
        const float scale = GUIScreen::LayoutScale(width, height);
        const Engine::Vec2 offset = GUIScreen::LayoutOffset(width, height);
        return {int((offset.x + _x * scale) * Engine::Testing::kViewWidth / width),
                int((offset.y + _y * scale) * Engine::Testing::kViewHeight / height)};
    }
    // Whether hiding _node changes the frame at the view pixel of layout point (_x, _y).
    bool DrawnAt(Engine::Node* _node, float _x, float _y)
    {
        const auto [px, py] = ViewPixel(_x, _y);
        const size_t at = size_t(py * Engine::Testing::kViewWidth + px);
        const std::vector<Engine::Colour> shown = Frame();
        const bool visible = _node->IsVisible();
        _node->SetVisible(false);
        const std::vector<Engine::Colour> hidden = Frame();
        _node->SetVisible(visible);
        return !(shown[at] == hidden[at]);
    }

    struct Capture : Crosslane_Legacy::SignalListener {
        std::vector<ClientSideAnalytics::Parameters> viewed;
        void On(const std::string& _name, const ClientSideAnalytics::Parameters& _parameters)
        {
            if (_name == "screen_viewed")
                viewed.push_back(_parameters);
        }
    } m_capture;
};

} // namespace Kelvane::Fizzgrove::Testing
