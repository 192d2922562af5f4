// layoutcheck [--sources <folder>]... [--bound <name>]... [--fonts <fonts file>] <screen_*.json>...
// Prints one line per finding; exits 1 when any layout has one.
#include "tools/layoutcheck/LayoutCheck.h"

#include <cstdio>
#include <cstring>

// Runs the layout checker over the files named on the command line. Arguments are worked through
// in order, so an option affects only the files after it. Naming no file, or a fonts file that
// cannot be used, gives exit code 2, apart from the 1 for findings.
int main(int _argc, char** _argv)
{
    Kelvane::Fizzgrove::LayoutCheck check;
    int files = 0;
    int findings = 0;
    for (int i = 1; i < _argc; ++i) {
        if (std::strcmp(_argv[i], "--fonts") == 0 && i + 1 < _argc) {
            std::string error;
            if (!check.AddFonts(_argv[++i], error)) {
                std::fprintf(stderr, "layoutcheck: %s\n", error.c_str());
                return 2;
            }
            continue;
        }
        if ((std::strcmp(_argv[i], "--sources") == 0 || std::strcmp(_argv[i], "--bound") == 0) && i + 1 < _argc) {
            // The third character tells the two options apart: 's' in --sources, 'b' in --bound.
            if (_argv[i][2] == 's')
                check.AddSources(_argv[++i]);
            else
                check.AddBoundName(_argv[++i]);
            continue;
        }
        // An option in last place has no value after it and lands here as a file name.
        ++files;
        for (const std::string& line : check.CheckFile(_argv[i])) {
            std::printf("%s\n", line.c_str());
            ++findings;
        }
    }
    if (files == 0) {
        std::fprintf(stderr, "usage: layoutcheck [--sources <folder>]... [--bound <name>]... [--fonts <fonts file>] <layout.json>...\n");
        return 2;
    }
    // The count itself would not do as an exit code: where only 8 bits are kept, 256 findings
    // would read as 0.
    return findings == 0 ? 0 : 1;
}
