#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Kelvane::Host {

// The game's command line, as far as the host reads it.
struct HostOptions
{
    static constexpr std::uint64_t kDefaultHeadlessFrames = 60;

    bool help = false;
    bool headless = false;       // --headless (also chosen when there is no display)
    std::uint64_t frames = 0;    // --frames N: stop after N frames; 0 = not given
    std::uint64_t drawEvery = 1; // --draw-every N: offscreen, draw one frame in N (and the last)
    std::uint64_t realTimeFrames = 0; // --real-time N: offscreen, the first N frames keep the clock's pace
    bool frameClock = false; // --frame-clock: in a window, the game's clock steps one period a frame
    std::string untilLine;       // --until TEXT: the run ends the frame after a logged line holds TEXT
    std::uint64_t untilFrames = 1; // --after N: with --until, the Nth frame after the line ends it
    std::string screenshotPath;  // --screenshot file.png: the last frame as PNG
    std::string touchesPath;     // --touches file: a touch script to replay
    std::string url;             // --url address: launched to open it
    std::string level;           // --level FILE|N: play that level file, or level N of the main map
    std::string screen;          // --screen NAME: open that screen over the title screen
    std::optional<std::int32_t> seed; // --seed N: seeds the level's random draws
    std::int32_t levels = 1;     // --levels N: with --seed and no --level, the levels from the map the run plays
    std::string recordPath;      // --record file: the touches made, written as a touch script
    int width = 0;               // --size WxH: the view in window points (offscreen: pixels);
    int height = 0;              // 0 when not given: the program chooses
};

// Fills _options from the arguments after the program name; false with the problem in _error
// for an unknown option, a missing value or a value out of range.
bool ParseHostOptions(int _argc, const char* const* _argv, HostOptions& _options, std::string& _error);

// The options as --help lists them.
const char* HostUsage();

// Whether a display server is there to open a window on (DISPLAY or WAYLAND_DISPLAY set).
bool HasDisplay();

} // namespace Kelvane::Host
