// dzwriter: packs a folder into a `.dz` content archive.
//   dzwriter [--chunk-size BYTES] [--preset 0-9] [--part-size BYTES] <out.dz> <folder>
// Every regular file under the folder becomes a member named by its path relative to it.
#include "tools/content/DzWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Kelvane::Tools::DzWriter;
using Kelvane::Tools::DzWriterOptions;

namespace {

// Status 2 marks a wrong command line; failures during the work return 1.
int Usage()
{
    std::fprintf(stderr, "usage: dzwriter [--chunk-size BYTES] [--preset 0-9] [--part-size BYTES] <out.dz> <folder>\n");
    return 2;
}

// At least one digit must be read and nothing may follow the number: "" and "12x" are both
// refused.
bool ParseNumber(const char* _text, uint64_t& _value)
{
    char* end = nullptr;
    _value = std::strtoull(_text, &end, 10);
    return end != _text && *end == '\0';
}

} // namespace

int main(int argc, char** argv)
{
    DzWriterOptions options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        uint64_t value = 0;
        if (arg == "--chunk-size" || arg == "--preset" || arg == "--part-size") {
            // The test for a following argument comes first, because ++i then steps onto it and
            // the loop must not take it for a path. The upper limit keeps the 32-bit casts below
            // from cutting the value.
            if (i + 1 >= argc || !ParseNumber(argv[++i], value) || value == 0 || value > 0xFFFFFFFFull)
                return Usage();
            if (arg == "--chunk-size")
                options.chunkSize = static_cast<uint32_t>(value);
            else if (arg == "--preset")
                options.preset = static_cast<uint32_t>(value);
            else {
                // Giving a part size is also what turns splitting on.
                options.splitParts = true;
                options.maxPartBytes = value;
            }
        } else {
            // An unknown option lands here too and is then refused by the count of two, when both
            // paths are also given.
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2)
        return Usage();

    const fs::path root = positional[1];
    std::vector<fs::path> files;
    std::error_code error;
    // The error_code forms of the constructor and of increment report failure through error
    // instead of throwing, so a walk that breaks off ends the loop and is reported below.
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file())
            files.push_back(it->path());
    }
    if (error) {
        std::fprintf(stderr, "dzwriter: cannot walk %s: %s\n", root.c_str(), error.message().c_str());
        return 1;
    }
    // Directory order is unspecified; sorting gives the writer the members in the same order for
    // the same set of files.
    std::sort(files.begin(), files.end());

    DzWriter writer(options);
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Forward slashes on every platform, and no trace of where the folder lies.
        std::string member = fs::relative(file, root).generic_string();
        // A file that cannot be opened sets the fail bit without the end-of-file bit.
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "dzwriter: cannot read %s\n", file.c_str());
            return 1;
        }
        // A refusal ends the run: files that differ only in letter case, such as A.txt and a.txt,
        // cannot both be members.
        if (!writer.AddFile(member, std::move(data))) {
            std::fprintf(stderr, "dzwriter: refused member name %s\n", member.c_str());
            return 1;
        }
    }
    std::string message;
    // Reached only when every member was accepted, so a refused name stops the run before the
    // output is written.
    if (!writer.Write(positional[0], message)) {
        std::fprintf(stderr, "dzwriter: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
