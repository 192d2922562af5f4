// levelcheck [--shipped] <level.itx>... [--tests <level.itx>...]
// Checks level files against the level file's rules (the files after --shipped also
// against what a shipped level must meet to show whole, until --tests): prints one line
// per finding, "<file>: <where>: <problem>", and exits 1 when any file has one.
#include "source/game/levelfile/LevelFileRules.h"

#include <cstdio>
#include <cstring>

int main(int _argc, char** _argv)
{
    if (_argc < 2) {
        std::fprintf(stderr, "usage: levelcheck [--shipped] <level.itx>... [--tests <level.itx>...]\n");
        return 2;
    }
    int findings = 0;
    bool shipped = false;
    for (int i = 1; i < _argc; ++i) {
        if (std::strcmp(_argv[i], "--shipped") == 0 || std::strcmp(_argv[i], "--tests") == 0) {
            shipped = _argv[i][2] == 's';
            continue;
        }
        for (const std::string& line : Kelvane::Fizzgrove::CheckLevelFile(_argv[i], shipped)) {
            std::fprintf(stderr, "%s\n", line.c_str());
            ++findings;
        }
    }
    return findings == 0 ? 0 : 1;
}
