// levelcheck <level.itx>...
// Checks level files against the level file's rules: prints one line per finding,
// "<file>: <where>: <problem>", and exits 1 when any file has one.
#include "source/game/levelfile/LevelFileRules.h"

#include <cstdio>

int main(int _argc, char** _argv)
{
    if (_argc < 2) {
        std::fprintf(stderr, "usage: levelcheck <level.itx>...\n");
        return 2;
    }
    int findings = 0;
    for (int i = 1; i < _argc; ++i) {
        for (const std::string& line : Kelvane::Fizzgrove::CheckLevelFile(_argv[i])) {
            std::fprintf(stderr, "%s\n", line.c_str());
            ++findings;
        }
    }
    return findings == 0 ? 0 : 1;
}
