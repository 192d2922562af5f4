#pragma once
// A fixture for the event screens' tests: the game started offline, with the screen views it
// reports kept in m_capture.
#include "engine/Graphics/GLRenderer.h"
#include "engine/Signals/SignalListener.h"
#include "source/application/tests/FramePixels.h"
#include "source/application/tests/RunningGameTest.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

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

    // Whether hiding _node changes the frame at the view pixel of layout point (_x, _y).
    bool DrawnAt(Engine::Node* _node, float _x, float _y) { return Fizzgrove::Testing::DrawnAt(*m_app, _node, _x, _y); }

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
