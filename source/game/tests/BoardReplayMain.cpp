// board_replay: loads a level of the bundle, seeds the game's random draws,
// attaches a list of shots with the pack-event passes and drops the board runs
// after each, and prints the board hash. The determinism test runs it as child
// processes; it is also the way to read a new golden hash.
//
//   board_replay level_0001 7 "6,6,1,2;7,6,1,3" [bundle folder]
//
// Shots are "column,row,kind,colour" items separated by ';'. The bundle folder
// defaults to the build's bin/bundle.
#include "source/game/BoardHash.h"
#include "source/game/tests/BoardTesting.h"

#include <cstdio>
#include <cstdlib>

using namespace Kelvane::Fizzgrove;

int main(int _argc, char** _argv)
{
    if (_argc < 3 || _argc > 5) {
        std::fprintf(stderr, "usage: %s <level name> <seed> [shots] [bundle folder]\n", _argv[0]);
        return 2;
    }
    std::vector<Testing::ReplayShot> shots;
    if (_argc >= 4 && !Testing::ParseShots(_argv[3], shots)) {
        std::fprintf(stderr, "board_replay: shots are \"column,row,kind,colour\" items separated by ';'\n");
        return 2;
    }
    Testing::BundleFolders folders(_argc == 5 ? _argv[4] : KELVANE_BUNDLE);
    Testing::BoardRig rig;
    const uint64_t hash = Testing::ReplayLevel(rig, _argv[1], std::atoi(_argv[2]), shots);
    if (hash == 0) {
        std::fprintf(stderr, "board_replay: level %s does not load\n", _argv[1]);
        return 1;
    }
    std::printf("%s\n", FormatBoardHash(hash).c_str());
    return 0;
}
