// Replays a touch script on the launcher, headless, as the host delivers
// touches to the game: a window whose top node is the level's touch manager
// with the launcher at priority 100. Each shot fired is printed with its angle.
//
//   aim_replay <touches file> [frames]
#include "engine/Application/AppDelegate.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Scenegraph/Window.h"
#include "platform/host/HostApplication.h"
#include "source/game/base/Cannon.h"
#include "source/gui/TouchInputManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Kelvane;

const Engine::Vec2 kLauncher(320.0f, 900.0f);
// The manager receives this number together with the launcher in Initialise.
constexpr int32_t kLauncherPriority = 100;
constexpr uint64_t kDefaultFrames = 120;

// The application is its own ICannonCB, so the cannon made in Initialise reports each shot
// straight back to OnCannonFired, where it is printed.
class AimApplication : public Engine::Application, public Fizzgrove::ICannonCB {
public:
    AimApplication() : Application("aim_replay") {}

    Engine::Window* CreateWindow() override { return new Engine::Window(); }
    void Initialise() override
    {
        Application::Initialise();
        m_cannon = std::make_unique<Fizzgrove::Cannon>(this, kLauncher);
        // The manager is handed a bare pointer, while m_cannon keeps ownership of the launcher.
        m_touches->AddTouchHandler(m_cannon.get(), kLauncherPriority);
        GetWindow()->SetTopNode(m_touches.Get());
    }
    void Update(float _frameTime) override
    {
        Application::Update(_frameTime);
        // The cast drops any fraction of the frame time, so a frame of 16.7 reaches the cannon as
        // 16.
        m_cannon->Update(uint32_t(_frameTime));
    }
    void OnCannonFired(Fizzgrove::ShotDescription& _shot) override
    {
        // Swapping the arguments and negating y measures the angle from straight up, positive to
        // the right, with y growing downwards: (0, -1) gives 0 and (0.707, -0.707) gives 0.785.
        std::printf("shot fired at %.3f rad\n", std::atan2(_shot.direction.x, -_shot.direction.y));
        // Output to a pipe is usually held back in a buffer, so each shot is flushed as it
        // happens.
        std::fflush(stdout);
    }

private:
    Engine::SharedPtr<Fizzgrove::TouchInputManager> m_touches{new Fizzgrove::TouchInputManager()};
    std::unique_ptr<Fizzgrove::Cannon> m_cannon;
};

Engine::Application* CreateAimApplication()
{
    return new AimApplication();
}

} // namespace

int main(int _argc, char** _argv)
{
    if (_argc < 2) {
        std::fputs("usage: aim_replay <touches file> [frames]\n", stderr);
        return 2;
    }
    Host::ViewConfig config;
    config.headless = true;
    config.width = 640;
    config.height = 1040;
    Host::HostApplication host;
    std::string error;
    if (!host.Open(config, error)) {
        Engine::LogError(("cannot open an offscreen view: " + error).c_str());
        return 1;
    }
    std::vector<std::string> problems;
    host.SetTouchScript(Host::TouchScript::Load(_argv[1], problems));
    // Problems in the script are only logged; the replay still runs with what Load returned.
    for (const std::string& problem : problems)
        Engine::LogError(problem.c_str());
    // A frames argument that does not start with a number is read as 0, not as the default.
    host.SetFrameLimit(_argc > 2 ? std::strtoull(_argv[2], nullptr, 10) : kDefaultFrames);
    Engine::AppDelegate app(host, &CreateAimApplication);
    return host.Run(app);
}
