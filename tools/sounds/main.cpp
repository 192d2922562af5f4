// sounds: synthesises the game's sound files.
//   sounds <manifest> <out-folder>            every line of the manifest
//   sounds --make <out-folder> <path> <kind> [key=value ...]
// A manifest line is "<path> <kind> [key=value ...]"; '#' starts a comment. The kinds are
// in Recipes.h.
#include "tools/sounds/SoundRequest.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using Kelvane::Tools::MakeSound;
using Kelvane::Tools::ParseSoundRequest;
using Kelvane::Tools::SoundRequest;

namespace {

// The exit code 2 marks a wrong command line, apart from the 1 for a sound or manifest that
// failed.
int Usage()
{
    std::fprintf(stderr,
        "usage: sounds <manifest> <out-folder>\n"
        "       sounds --make <out-folder> <path> <kind> [freq= to= notes= mode= ms= rate= channels= bits= amp= quality= seed=]\n"
        "kinds: tone noise pop bounce land fall click chime jingle blast whoosh chirp grunt ambience music\n");
    return 2;
}

// _where only prefixes parsing errors, to point at the manifest line or the command line.
bool Make(const std::vector<std::string>& _words, const std::string& _folder, const std::string& _where)
{
    SoundRequest request;
    std::string error;
    if (!ParseSoundRequest(_words, request, error)) {
        std::fprintf(stderr, "%s: %s\n", _where.c_str(), error.c_str());
        return false;
    }
    return MakeSound(request, _folder);
}

int MakeManifest(const std::string& _manifest, const std::string& _folder)
{
    std::ifstream in(_manifest);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open the manifest\n", _manifest.c_str());
        return 1;
    }
    bool ok = true;
    std::string line;
    // Blank and comment lines are counted too, so the number in a message matches the line in the
    // file.
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a '#', find returns npos and substr keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::vector<std::string> request;
        for (std::string word; words >> word;)
            request.push_back(word);
        // Make stands before "&& ok" so that it runs even after a failure: one bad line does not
        // stop the later ones, yet the exit code still reports it.
        if (!request.empty())
            ok = Make(request, _folder, _manifest + ":" + std::to_string(number)) && ok;
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The least is --make, folder, path and kind; the words handed on start at the path, as in a
    // manifest line.
    if (args.size() >= 4 && args[0] == "--make")
        return Make({args.begin() + 2, args.end()}, args[1], "command line") ? 0 : 1;
    // A lone "--make" with one argument shows the usage instead of being opened as a manifest.
    if (args.size() == 2 && args[0] != "--make")
        return MakeManifest(args[0], args[1]);
    return Usage();
}
