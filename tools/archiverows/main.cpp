// archiverows: the archive registry's rows of a content release, and the release's files.
//   archiverows <rows.inc> <release folder> [--ship <folder> <archive name>]... <archive.dz>...
// For each archive: one row {"name.dz", "CRC", size} in rows.inc (the CRC-32 in upper-case
// hexadecimal without leading zeros, as the content server names the file), and a copy
// named "name.dz_CRC.dat" in the release folder, as the server holds it. A shipped archive
// is copied as well into <release folder>/shipped/<folder>/, the bundle's layout.
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: archiverows <rows.inc> <release folder> [--ship <folder> <archive name>]... "
                         "<archive.dz>...\n");
    return 2;
}

bool ReadAll(const fs::path& _path, std::string& _bytes)
{
    std::ifstream in(_path, std::ios::binary);
    if (!in)
        return false;
    _bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteAll(const fs::path& _path, const std::string& _bytes)
{
    fs::create_directories(_path.parent_path());
    std::ofstream out(_path, std::ios::binary | std::ios::trunc);
    out.write(_bytes.data(), std::streamsize(_bytes.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const fs::path rowsPath = argv[1];
    const fs::path release = argv[2];
    std::map<std::string, std::string> shipped; // archive name -> bundle folder
    std::vector<fs::path> archives;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--ship") {
            if (i + 2 >= argc)
                return Usage();
            shipped[argv[i + 2]] = argv[i + 1];
            i += 2;
        } else {
            archives.emplace_back(arg);
        }
    }
    std::string rows = "// The archive registry's rows, written by the build from the content archives.\n";
    for (const fs::path& archive : archives) {
        std::string bytes;
        if (!ReadAll(archive, bytes)) {
            std::fprintf(stderr, "archiverows: %s cannot be read\n", archive.c_str());
            return 1;
        }
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
        char crcText[16];
        std::snprintf(crcText, sizeof crcText, "%lX", crc);
        const std::string name = archive.filename().string();
        const std::string fileName = name + "_" + crcText + ".dat";
        rows += "{\"" + name + "\", \"" + crcText + "\", " + std::to_string(bytes.size()) + "},\n";
        if (!WriteAll(release / fileName, bytes)) {
            std::fprintf(stderr, "archiverows: %s cannot be written\n", (release / fileName).c_str());
            return 1;
        }
        if (const auto ship = shipped.find(name); ship != shipped.end()) {
            if (!WriteAll(release / "shipped" / ship->second / fileName, bytes)) {
                std::fprintf(stderr, "archiverows: the shipped copy of %s cannot be written\n", name.c_str());
                return 1;
            }
            shipped.erase(ship);
        }
    }
    for (const auto& [name, folder] : shipped) {
        std::fprintf(stderr, "archiverows: %s is to be shipped but is no archive of the release\n", name.c_str());
        return 1;
    }
    if (!WriteAll(rowsPath, rows)) {
        std::fprintf(stderr, "archiverows: %s cannot be written\n", rowsPath.c_str());
        return 1;
    }
    return 0;
}
