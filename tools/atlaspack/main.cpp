// atlaspack: packs PNG pictures into one atlas texture and writes a pack of the
// texture and one region per picture.
//   atlaspack <out.pack> <texture id> <id>:<picture.png>[:<left>,<right>,<top>,<bottom>] ...
// Borders make a nine-slice picture, kept whole and upright. Ids are decimal or 0x hex.
#include "tools/content/AtlasPacker.h"
#include "tools/content/ImageFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using Kelvane::Tools::AtlasPacker;

namespace {

// Accepts the text only when all of it is a number that fits 32 bits; _id is left alone otherwise.
bool ParseId(const std::string& _text, uint32_t& _id)
{
    char* end = nullptr;
    // Base 0 reads the prefix, so "16" and "0x10" are the same id. A number too large even for 64
    // bits comes back as the maximum, which the range check refuses.
    const unsigned long long value = std::strtoull(_text.c_str(), &end, 0);
    // An empty text needs its own test, since there the end pointer also stands on the terminating
    // zero.
    if (_text.empty() || *end != '\0' || value > 0xFFFFFFFFull)
        return false;
    _id = static_cast<uint32_t>(value);
    return true;
}

bool ParseBorders(const std::string& _text, AtlasPacker::Borders& _borders)
{
    unsigned values[4];
    char extra = 0;
    // Exactly four fields must convert; a fifth, caught by %c, means text after the last border.
    if (std::sscanf(_text.c_str(), "%u,%u,%u,%u%c", &values[0], &values[1], &values[2], &values[3], &extra) != 4)
        return false;
    // Checked before the casts to uint16_t, which would turn 65536 into 0.
    for (unsigned value : values) {
        if (value > 0xFFFF)
            return false;
    }
    _borders = {uint16_t(values[0]), uint16_t(values[1]), uint16_t(values[2]), uint16_t(values[3])};
    return true;
}

// "<id>:<file>[:<borders>]"
bool ParsePicture(const std::string& _arg, uint32_t& _id, std::string& _file, AtlasPacker::Borders& _borders)
{
    const size_t first = _arg.find(':');
    if (first == std::string::npos || !ParseId(_arg.substr(0, first), _id))
        return false;
    const size_t second = _arg.find(':', first + 1);
    // In "7:a.png:4,4,2,2" the colons are at 1 and 7, so the file is the 7 - 1 - 1 = 5 characters
    // from 2. Without a second colon it runs to the end.
    _file = _arg.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    // Without a border part, _borders keeps what the caller passed in.
    return !_file.empty() && (second == std::string::npos || ParseBorders(_arg.substr(second + 1), _borders));
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t textureId = 0;
    if (argc < 4 || !ParseId(argv[2], textureId)) {
        std::fprintf(stderr, "usage: atlaspack <out.pack> <texture id> <id>:<picture.png>[:l,r,t,b] ...\n");
        return 2;
    }
    AtlasPacker packer;
    for (int i = 3; i < argc; ++i) {
        uint32_t id = 0;
        std::string file;
        AtlasPacker::Borders borders;
        if (!ParsePicture(argv[i], id, file, borders)) {
            std::fprintf(stderr, "atlaspack: bad picture argument %s\n", argv[i]);
            return 2;
        }
        std::vector<uint8_t> bytes;
        Kelvane::Tools::Image image;
        std::string error;
        // A file that cannot be read stops before DecodePng, so error is still empty and the
        // message holds only the file's name.
        if (!Kelvane::Tools::ReadFileBytes(file, bytes) || !Kelvane::Tools::DecodePng(bytes, image, error)) {
            std::fprintf(stderr, "atlaspack: cannot read %s %s\n", file.c_str(), error.c_str());
            return 1;
        }
        packer.Add(id, image, borders);
    }
    AtlasPacker::Packed packed;
    std::string error;
    Kelvane::Tools::PackWriter pack;
    // Runs once all pictures are added, and its result has to be there before AddToPack can put
    // the texture and regions into the pack.
    if (!packer.Pack(textureId, packed, error)) {
        std::fprintf(stderr, "atlaspack: %s\n", error.c_str());
        return 1;
    }
    AtlasPacker::AddToPack(pack, textureId, packed);
    // The output is written last, so a bad argument, an unreadable picture or a failed packing
    // ends the program before the pack's file is touched.
    if (!pack.Write(argv[1], error)) {
        std::fprintf(stderr, "atlaspack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
