#include "engine/Application/AppDelegate.h"
#include "engine/Core/Log.h"
#include "platform/host/HostApplication.h"
#include "platform/host/HostOptions.h"
#include "source/DemoScreen.h"
#include "source/application/FGApplication.h"
#include "tarnel/modules/pf/DeviceInfo.h"

#include <cstdio>
#include <string>

namespace {

void Report(const std::string& _error)
{
    Kelvane::Engine::LogError(_error.c_str());
}

} // namespace

// The game's entry: a window where there is a display, else (or with --headless) an offscreen
// view; then the game's application (or, with --demo, the demo screen) runs its frame loop
// until the window closes or the frame count is reached.
int main(int _argc, char** _argv)
{
    using namespace Kelvane;

    Host::HostOptions options;
    std::string error;
    if (!Host::ParseHostOptions(_argc - 1, _argv + 1, options, error))
    {
        Report(error);
        std::fputs(Host::HostUsage(), stderr);
        return 2;
    }
    if (options.help)
    {
        std::fputs(Host::HostUsage(), stdout);
        return 0;
    }

    Host::ViewConfig config;
    config.headless = options.headless || !Host::HasDisplay();
    config.width = options.width;
    config.height = options.height;
    config.title = "Kelvane";
    if (config.headless && options.frames == 0)
        options.frames = Host::HostOptions::kDefaultHeadlessFrames;
    if (!options.screenshotPath.empty() && options.frames == 0)
    {
        Report("--screenshot in a window needs --frames N to know which frame to write");
        return 2;
    }

    Host::HostApplication host;
    if (!host.Open(config, error))
    {
        if (config.headless)
        {
            Report("cannot open an offscreen view: " + error);
            return 1;
        }
        Report("cannot open a window (" + error + "); rendering offscreen instead");
        config.headless = true;
        if (options.frames == 0)
            options.frames = Host::HostOptions::kDefaultHeadlessFrames;
        if (!host.Open(config, error))
        {
            Report("cannot open an offscreen view: " + error);
            return 1;
        }
    }
    std::printf("game: %s\n", host.GetView().Describe().c_str());
    // The platform library learns the screen's scale from the host, as its device queries expect.
    pf::DeviceInfo::setScreenScale(host.GetView().GetContentScale());

    if (!options.touchesPath.empty())
    {
        std::vector<std::string> problems;
        host.SetTouchScript(Host::TouchScript::Load(options.touchesPath, problems));
        for (const std::string& problem : problems)
            Report(problem);
    }
    host.SetFrameLimit(options.frames);
    host.SetCaptureLastFrame(!options.screenshotPath.empty());
    host.SetLaunchOptions({options.url, std::string()});

    Engine::AppDelegate app(host, options.demo ? &Game::CreateDemoApplication : &Fizzgrove::CreateApplication);
    const int result = host.Run(app);
    if (result != 0 || options.screenshotPath.empty())
        return result;

    Host::Image frame;
    if (!host.GetView().TakeCapture(frame))
    {
        Report("no frame was drawn to write to " + options.screenshotPath);
        return 1;
    }
    if (!Host::WritePng(frame, options.screenshotPath, error))
    {
        Report(error);
        return 1;
    }
    std::printf("game: wrote frame %llu to %s\n", static_cast<unsigned long long>(host.GetFrameNumber()),
                options.screenshotPath.c_str());
    return 0;
}
