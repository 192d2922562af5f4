#include "engine/Application/AppDelegate.h"
#include "engine/Core/HeapPolicy.h"
#include "engine/Core/Log.h"
#include "engine/Core/LogListener.h"
#include "engine/Core/Time.h"
#include "platform/host/HostApplication.h"
#include "platform/host/HostOptions.h"
#include "source/application/FGApplication.h"
#include "source/game/InteractiveTutorialManager.h"
#include "source/maphud/Hud.h"
#include "tarnel/modules/pf/DeviceInfo.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Exit statuses: a run that went its course, one that could not start its view or write its
// outputs, and bad options or an unplayable level.
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;

// Offscreen, a level with no touches left may never end: the run stops after five minutes of
// level time.
constexpr std::uint64_t kHeadlessLevelFrames = 5 * 60 * 60;
// The view unless --size says otherwise: the level screen's own size one to one.
constexpr int kGameWidth = 640;
constexpr int kGameHeight = 1040;
// Monday 5 January 2026, 10:00 UTC: the moment a replayed script's run starts at.
constexpr std::uint32_t kReplayStart = 1767607200;

// The host that hears the game's log lines, for the touch script's waits and --until.
// Other threads log too.
std::atomic<Kelvane::Host::HostApplication*> s_listeningHost{nullptr};

void HearLogLine(const char* _text)
{
    if (Kelvane::Host::HostApplication* host = s_listeningHost.load())
        host->NoteLogLine(_text);
}

void Report(const std::string& _error)
{
    Kelvane::Engine::LogError(_error.c_str());
}

// Offscreen nothing closes the view: the run needs a last frame.
void SetHeadlessFrames(Kelvane::Host::HostOptions& _options)
{
    if (_options.frames == 0)
        _options.frames = _options.level.empty() ? Kelvane::Host::HostOptions::kDefaultHeadlessFrames
                                                 : kHeadlessLevelFrames;
}

} // namespace

// The game's entry: a window where there is a display, else (or with --headless) an offscreen
// view; then the game's application runs its frame loop
// until the window closes, the frame count is reached or the asked level has ended.
int main(int _argc, char** _argv)
{
    using namespace Kelvane;
    Engine::SetGameHeapPolicy();

    Host::HostOptions options;
    std::string error;
    if (!Host::ParseHostOptions(_argc - 1, _argv + 1, options, error))
    {
        Report(error);
        std::fputs(Host::HostUsage(), stderr);
        return kExitBadInput;
    }
    if (options.help)
    {
        std::fputs(Host::HostUsage(), stdout);
        return kExitDone;
    }
    if (!options.screen.empty() && !options.level.empty())
    {
        Report("--screen opens a screen over the title screen; --level plays a level instead");
        return kExitBadInput;
    }
    if (!options.screen.empty() && !Fizzgrove::Hud::IsScreenClassName(options.screen.c_str()))
    {
        Report("--screen: no screen class '" + options.screen + "'");
        return kExitBadInput;
    }

    Host::TouchScript touches;
    if (!options.touchesPath.empty())
    {
        std::vector<std::string> problems;
        touches = Host::TouchScript::Load(options.touchesPath, problems);
        for (const std::string& problem : problems)
            Report(problem);
        // Malformed lines are skipped as the format says; a script that is not there at all is
        // a bad option.
        if (!problems.empty() && touches.GetEvents().empty())
            return kExitBadInput;
    }
    // Touch scripts are recorded and replayed without the first level's pull-back hint, so a
    // recording replays to its own result.
    if (!options.touchesPath.empty() || !options.recordPath.empty())
        Kelvane::Fizzgrove::InteractiveTutorialManager::s_enabled = false;
    Host::TouchScriptRecorder recorder;
    if (!options.recordPath.empty() && !recorder.Open(options.recordPath, error))
    {
        Report("--record: " + error);
        return kExitBadInput;
    }

    Host::ViewConfig config;
    config.headless = options.headless || !Host::HasDisplay();
    const bool sized = options.width > 0;
    config.width = sized ? options.width : kGameWidth;
    config.height = sized ? options.height : kGameHeight;
    config.title = "Kelvane";
    if (config.headless)
        SetHeadlessFrames(options);
    // A missing folder would only show after every frame had run.
    if (!options.screenshotPath.empty())
    {
        const std::filesystem::path folder = std::filesystem::path(options.screenshotPath).parent_path();
        std::error_code missing;
        if (!folder.empty() && !std::filesystem::is_directory(folder, missing))
        {
            Report("--screenshot: the folder '" + folder.string() + "' does not exist");
            return kExitBadInput;
        }
    }
    // A level's run ends with the level; any other window run needs to know its last frame.
    if (!options.screenshotPath.empty() && options.frames == 0 && options.level.empty() && options.untilLine.empty())
    {
        Report("--screenshot in a window needs --frames N (or --level, or --until) to know which frame to write");
        return kExitBadInput;
    }

    Host::HostApplication host;
    if (!host.Open(config, error))
    {
        if (config.headless)
        {
            Report("cannot open an offscreen view: " + error);
            return kExitFailed;
        }
        Report("cannot open a window (" + error + "); rendering offscreen instead");
        config.headless = true;
        SetHeadlessFrames(options);
        if (!host.Open(config, error))
        {
            Report("cannot open an offscreen view: " + error);
            return kExitFailed;
        }
    }
    std::printf("game: %s\n", host.GetView().Describe().c_str());
    // The platform library learns the screen's scale from the host, as its device queries expect.
    pf::DeviceInfo::setScreenScale(host.GetView().GetContentScale());

    host.SetTouchScript(std::move(touches));
    if (recorder.IsOpen())
        host.SetTouchRecorder(&recorder);
    host.SetFrameLimit(options.frames);
    host.SetCaptureLastFrame(!options.screenshotPath.empty());
    host.SetDrawInterval(options.drawEvery);
    host.SetRealTimeFrames(options.realTimeFrames);
    host.SetFrameClock(options.frameClock);
    host.SetEndLine(options.untilLine, options.untilFrames);
    host.SetLaunchOptions({options.url, std::string()});

    // The asked level ends the run: its last frame is the one the screenshot keeps.
    int levelStatus = kExitDone;
    Fizzgrove::LevelRunOptions level{options.level, options.seed, options.levels, !options.touchesPath.empty(),
                                     [&](int _status) {
                                         levelStatus = _status;
                                         if (_status == kExitDone && !options.screenshotPath.empty())
                                             host.GetView().RequestCapture();
                                         host.Quit();
                                     }};
    // A replayed script runs on a calendar of its own that starts at one fixed moment and goes
    // on with the frames, so what the run does and saves is the same on any date.
    if (!options.touchesPath.empty())
        Engine::Time::SetClockSource([&host] {
            return kReplayStart + uint32_t(host.GetFrameNumber() / Host::DisplayLink::kFramesPerSecond);
        });
    Engine::ApplicationFactory factory = [&level, &options] {
        return new Fizzgrove::FGApplication(std::move(level), options.screen);
    };
    Engine::AppDelegate app(host, factory);
    s_listeningHost = &host;
    Engine::SetLogListener(&HearLogLine);
    const int result = host.Run(app);
    Engine::SetLogListener(nullptr);
    s_listeningHost = nullptr;
    // What reached the screen, for the window benchmark's figures.
    std::printf("game: presented %llu of %llu frames, %llu pixels\n",
                static_cast<unsigned long long>(host.GetView().GetPresentCount()),
                static_cast<unsigned long long>(host.GetFrameNumber()),
                static_cast<unsigned long long>(host.GetView().GetPresentedPixels()));
    if (recorder.IsOpen() && !recorder.Close(error))
    {
        Report(error);
        return kExitFailed;
    }
    if (levelStatus != kExitDone)
        return levelStatus;
    if (result != kExitDone || options.screenshotPath.empty())
        return result;

    Host::Image frame;
    if (!host.GetView().TakeCapture(frame))
    {
        Report("no frame was drawn to write to " + options.screenshotPath);
        return kExitFailed;
    }
    if (!Host::WritePng(frame, options.screenshotPath, error))
    {
        Report(error);
        return kExitFailed;
    }
    std::printf("game: wrote frame %llu to %s\n", static_cast<unsigned long long>(host.GetFrameNumber()),
                options.screenshotPath.c_str());
    return kExitDone;
}
