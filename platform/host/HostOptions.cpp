/*
 * Turns the command line into HostOptions, and supplies the usage text and a check for a display.
 * ParseHostOptions walks the arguments once: flags are handled first, then each option that takes
 * a value consumes the argument after it. Numbers go through ParseNumber, which accepts a text
 * only as a whole, and the callers add their own ranges. The first problem ends the parse with a
 * message in _error, and what was set before it stays in _options.
 */
#include "platform/host/HostOptions.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <string_view>

namespace Kelvane::Host {

namespace {

constexpr std::uint64_t kMaxFrames = 100'000'000;
constexpr int kMaxSide = 8192;
// Used for the message only: the limit itself comes from the int32 type, which ParseNumber cannot
// overflow.
constexpr std::int32_t kMaxSeed = INT32_MAX;
constexpr std::int32_t kMaxLevels = 9999;

template <typename Number>
bool ParseNumber(std::string_view _text, Number& _value)
{
    // from_chars skips no leading spaces and takes no plus sign, nor a minus for an unsigned
    // Number. Reaching the end is checked as well, so "12x" fails, though _value has by then
    // become 12: callers must not use it after a failure.
    const char* end = _text.data() + _text.size();
    const auto [stop, error] = std::from_chars(_text.data(), end, _value);
    return !_text.empty() && error == std::errc() && stop == end;
}

// A count of frames from 1 to kMaxFrames into _count; false with the problem in _error.
bool ParseFrameCount(std::string_view _option, std::string_view _text, std::uint64_t& _count, std::string& _error)
{
    // The number is parsed straight into _count, so a refused 0 or too large a count is left
    // there.
    if (ParseNumber(_text, _count) && _count != 0 && _count <= kMaxFrames)
        return true;
    _error = std::string(_option) + " '" + std::string(_text) + "' is not a frame count from 1 to "
             + std::to_string(kMaxFrames);
    return false;
}

bool ParseSize(std::string_view _text, int& _width, int& _height)
{
    // Split at the first small x: "640x1040" gives 640 and 1040, while "640x10x4" fails because
    // "10x4" is not a whole number.
    const std::size_t cross = _text.find('x');
    return cross != std::string_view::npos && ParseNumber(_text.substr(0, cross), _width)
           && ParseNumber(_text.substr(cross + 1), _height) && _width > 0 && _height > 0 && _width <= kMaxSide
           && _height <= kMaxSide;
}

} // namespace

bool ParseHostOptions(int _argc, const char* const* _argv, HostOptions& _options, std::string& _error)
{
    // Starts at 0, so _argv must begin after the program's name, which would otherwise be refused
    // as an unknown option. When an option is repeated, its last value stands.
    for (int i = 0; i < _argc; ++i)
    {
        const std::string_view option = _argv[i];
        if (option == "--help" || option == "-h")
        {
            // Parsing goes on after the help flag, so a bad argument later still makes the call
            // fail.
            _options.help = true;
            continue;
        }
        if (option == "--headless")
        {
            _options.headless = true;
            continue;
        }
        if (option == "--frame-clock") {
            _options.frameClock = true;
            continue;
        }
        // An option with a value needs both an entry here and a branch below: without the entry it
        // is unknown, and without the branch its value lands in touchesPath.
        const bool takesValue = option == "--frames" || option == "--screenshot" || option == "--touches"
                                || option == "--size" || option == "--url" || option == "--level" || option == "--seed"
                                || option == "--record" || option == "--screen" || option == "--draw-every"
                                || option == "--real-time" || option == "--levels" || option == "--until"
                                || option == "--after";
        if (!takesValue)
        {
            _error = "unknown option '" + std::string(option) + "'";
            return false;
        }
        // Only a missing or empty value is refused. One that looks like an option is taken as it
        // is: "--url --headless" makes "--headless" the address.
        if (i + 1 >= _argc || _argv[i + 1][0] == '\0')
        {
            _error = std::string(option) + " needs a value";
            return false;
        }
        // Stepping i here keeps the loop from reading the value as the next option.
        const std::string_view value = _argv[++i];
        if (option == "--frames")
        {
            if (!ParseFrameCount(option, value, _options.frames, _error))
                return false;
        }
        else if (option == "--draw-every")
        {
            if (!ParseFrameCount(option, value, _options.drawEvery, _error))
                return false;
        }
        else if (option == "--real-time")
        {
            if (!ParseFrameCount(option, value, _options.realTimeFrames, _error))
                return false;
        }
        else if (option == "--after")
        {
            if (!ParseFrameCount(option, value, _options.untilFrames, _error))
                return false;
        }
        else if (option == "--size")
        {
            if (!ParseSize(value, _options.width, _options.height))
            {
                _error = "--size '" + std::string(value) + "' is not WIDTHxHEIGHT with sides from 1 to "
                         + std::to_string(kMaxSide);
                return false;
            }
        }
        else if (option == "--screenshot")
        {
            _options.screenshotPath = value;
        }
        else if (option == "--seed")
        {
            std::int32_t seed = 0;
            // 2147483648 does not fit the type and fails in ParseNumber, so only the lower bound
            // is tested. The local variable keeps a refused seed out of _options.
            if (!ParseNumber(value, seed) || seed < 0)
            {
                _error = "--seed '" + std::string(value) + "' is not a whole number from 0 to " + std::to_string(kMaxSeed);
                return false;
            }
            _options.seed = seed;
        }
        else if (option == "--levels")
        {
            // Unlike the seed, the count is parsed straight into _options, so a refused 0 stays
            // there when the call returns false.
            if (!ParseNumber(value, _options.levels) || _options.levels < 1 || _options.levels > kMaxLevels)
            {
                _error = "--levels '" + std::string(value) + "' is not a level count from 1 to " + std::to_string(kMaxLevels);
                return false;
            }
        }
        else if (option == "--url")
        {
            _options.url = value;
        }
        else if (option == "--until")
        {
            _options.untilLine = value;
        }
        else if (option == "--level")
        {
            _options.level = value;
        }
        else if (option == "--screen")
        {
            _options.screen = value;
        }
        else if (option == "--record")
        {
            _options.recordPath = value;
        }
        else
        {
            // The one option left from the takesValue list is --touches.
            _options.touchesPath = value;
        }
    }
    return true;
}

// Returns a string literal, so the caller frees nothing. Limits and defaults are typed into the
// text by hand: a change to kMaxSeed, for one, must be made here too.
const char* HostUsage()
{
    return "options:\n"
           "  --headless         render offscreen (chosen without a display)\n"
           "  --frames N         stop after N frames (offscreen default: 60)\n"
           "  --draw-every N     offscreen, draw only one frame in N, the last and the captured\n"
           "  --real-time N      offscreen, the first N frames keep to the clock (60 a second), so a\n"
           "                     server answers in the frames it would on screen\n"
           "  --frame-clock      in a window, the game's clock steps 1/60 s a frame and no frame is\n"
           "                     sat out, so runs of one script play the same frames (benchmarks)\n"
           "  --until TEXT       end the run with the frame after the game logs a line holding TEXT\n"
           "                     (--frames, if it comes first, still ends it)\n"
           "  --after N          with --until, end the run with the Nth frame after the line instead\n"
           "                     (default 1): what the line started has N frames to settle\n"
           "  --screenshot FILE  write the last frame as PNG (in a window: needs --frames or --level)\n"
           "  --touches FILE     replay a touch script\n"
           "  --size WxH         view size (default 640x1040)\n"
           "  --url ADDRESS      launch to open this address\n"
           "  --level FILE|N     play a level file, or level N of the main map, then exit\n"
           "  --screen NAME      open the screen of that class over the title screen\n"
           "  --seed N           seed the level's random draws (0 to 2147483647); without --level,\n"
           "                     the first level opened from the map's, and its end ends the run\n"
           "  --levels N         with --seed and without --level, the run goes on through N levels\n"
           "                     opened from the map (the k-th seeded with the seed plus k-1)\n"
           "  --record FILE      write the touches made as a touch script\n";
}

bool HasDisplay()
{
    // One variable that is set and not empty is enough. No connection is tried, so true does not
    // promise that a window can be opened.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0')
            return true;
    }
    return false;
}

} // namespace Kelvane::Host
