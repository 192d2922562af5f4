// Turns a JSON description of a skeleton into "<name>.skel" and "<name>.atlas" in a folder.
#include "tools/skeletal/JsonSource.h"
#include "tools/skeletal/SkeletalWriter.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

bool WriteFile(const std::string& _path, const std::string& _bytes)
{
    std::ofstream out(_path, std::ios::binary);
    out.write(_bytes.data(), static_cast<std::streamsize>(_bytes.size()));
    // Closing before the test brings out errors from the final flush, which the destructor would
    // swallow. A failed open also leaves the stream in a failed state, so the one test covers
    // opening, writing and closing.
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "ERROR: %s: cannot be written\n", _path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int _argc, char** _argv)
{
    if (_argc != 3)
    {
        std::fprintf(stderr, "usage: skeletal_writer <source.json> <output folder>\n");
        // Wrong usage exits with 2, a failed read, parse or write with 1.
        return 2;
    }
    std::ifstream in(_argv[1], std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "ERROR: %s: cannot be read\n", _argv[1]);
        return 1;
    }
    // The extra parentheses around the first iterator stop this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    skeletal::tools::SkeletonSource skeleton;
    std::string error;
    if (!skeletal::tools::ReadJsonSource(text, skeleton, error))
    {
        std::fprintf(stderr, "ERROR: %s: %s\n", _argv[1], error.c_str());
        return 1;
    }
    const std::string stem = std::string(_argv[2]) + "/" + skeleton.name;
    // The atlas is attempted only once the .skel is written; if the atlas then fails, the .skel
    // stays behind.
    const bool written = WriteFile(stem + ".skel", skeletal::tools::WriteSkel(skeleton)) &&
                         WriteFile(stem + ".atlas", skeletal::tools::WriteAtlas(skeleton.atlas));
    return written ? 0 : 1;
}
