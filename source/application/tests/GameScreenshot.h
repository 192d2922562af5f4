#pragma once
// The game run as a player would start it, headless on a fresh profile, and its last frame.
#include "engine/IO/tests/TempFolders.h"
#include "tools/content/ImageFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Testing {

// The arguments that end a run against a server _framesAfter frames after the game logs a line
// holding _line (the screen it waits for is then settled), however long the server takes to
// answer. Its frames keep to the clock, so that the game's time-outs keep their pace with the
// server's answers; a minute of them ends only a run that hangs.
inline std::string UntilLogged(const std::string& _line, int _framesAfter = 30)
{
    return "--real-time 3600 --frames 3600 --until \"" + _line + "\" --after " + std::to_string(_framesAfter);
}

// Runs the game with _arguments (say "--screen X --frames 120") and reads the 640 x 1040
// screenshot of its last frame into _image; _environment goes before the command (say
// "KELVANE_SERVER_URL=... "). One frame in 30 before the last is drawn: software rasterising
// every frame took most of each run. A run against a server ends on the logged line it waits for
// (UntilLogged in _arguments).
inline ::testing::AssertionResult ShootGame(const std::string& _arguments, Tools::Image& _image,
                                            const std::string& _environment = "")
{
    const Engine::Testing::TempFolders folders;
    const std::filesystem::path shot = folders.Root() / "shot.png";
    const std::string command = _environment + "KELVANE_DOCUMENTS_DIR=\"" + folders.Documents().string() + "\" KELVANE_CACHES_DIR=\""
        + folders.Caches().string() + "\" \"" KELVANE_GAME "\" --headless --draw-every 30 " + _arguments + " --screenshot \""
        + shot.string() + "\" > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return ::testing::AssertionFailure() << "failed: " << command;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!Tools::ReadFileBytes(shot.string(), bytes))
        return ::testing::AssertionFailure() << "no screenshot from " << command;
    if (!Tools::DecodePng(bytes, _image, error))
        return ::testing::AssertionFailure() << error;
    if (_image.width != 640u || _image.height != 1040u)
        return ::testing::AssertionFailure() << "a screenshot of " << _image.width << " x " << _image.height;
    return ::testing::AssertionSuccess();
}

// The darkest pixel of row _y from _x0 to _x1, as the sum of its channels: where a label or
// a rim is drawn on a light panel.
inline int DarkestInRow(const Tools::Image& _image, int _y, int _x0, int _x1)
{
    int darkest = 3 * 255;
    for (int x = _x0; x < _x1; ++x) {
        const uint8_t* p = _image.At(uint32_t(x), uint32_t(_y));
        darkest = std::min(darkest, p[0] + p[1] + p[2]);
    }
    return darkest;
}

// A pixel of a screen's panel: the popups' cream or the dark violet of the panels under white
// words, never the title screen's sky, grass or trees behind them.
inline bool IsPanelPixel(const uint8_t* _p)
{
    const bool cream = _p[0] > 230 && _p[1] > 215 && _p[2] > 170 && _p[0] > _p[2] + 20;
    const bool violet = _p[2] > _p[1] + 25 && _p[0] > _p[1];
    return cream || violet;
}

} // namespace Kelvane::Fizzgrove::Testing
