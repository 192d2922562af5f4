/*
 * Gives the process its own folder tree under the system's temporary directory and points the
 * engine's file layer at it. The first PutScratchFile call sets everything up through Root; later
 * calls reuse the path held in s_root, which is also what the exit handler deletes.
 */
#include "tools/fuzz/Scratch.h"

#include "engine/IO/PlatformFile.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Kelvane::Tools {

namespace {

std::filesystem::path s_root;

void RemoveScratch()
{
    // The error_code form reports failure without throwing, which matters in an exit handler,
    // where an escaping exception would terminate the process.
    std::error_code ignored;
    std::filesystem::remove_all(s_root, ignored);
}

const std::filesystem::path& Root()
{
    // An empty path marks first use. The process id in the name keeps fuzzers running side by side
    // apart.
    if (s_root.empty()) {
        s_root = std::filesystem::temp_directory_path() / ("kelvane-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(s_root / "documents");
        std::filesystem::create_directories(s_root / "caches");
        std::filesystem::create_directories(s_root / "bundle");
        using Kelvane::Engine::String;
        Engine::Platform::File::SetFolders(String((s_root / "documents/").c_str()), String((s_root / "caches/").c_str()),
                                           String((s_root / "bundle/").c_str()));
        std::atexit(RemoveScratch);
    }
    return s_root;
}

} // namespace

std::string PutScratchFile(const char* _name, const uint8_t* _data, size_t _size)
{
    const std::filesystem::path path = Root() / "documents" / _name;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(_data), std::streamsize(_size));
    return std::string("ram://") + _name;
}

} // namespace Kelvane::Tools
