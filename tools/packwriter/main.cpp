// packwriter: builds a pack file from blobs.
//   packwriter <out.pack> <id>:<TAG>:<payload file> ...
// A payload file holds the asset's data after the tag and size words; with the tag
// "Pack" the file is a whole pack, nested as it stands. Ids are decimal or 0x hex.
#include "tools/content/ImageFiles.h"
#include "tools/content/PackWriter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using Kelvane::Tools::kPackTag;
using Kelvane::Tools::PackWriter;
using Kelvane::Tools::ReadFileBytes;

namespace {

// "<id>:<TAG>:<file>"; the tag is exactly four characters.
bool ParseAsset(const std::string& _arg, uint32_t& _id, uint32_t& _tag, std::string& _file)
{
    size_t first = _arg.find(':');
    if (first == std::string::npos || _arg.size() < first + 7 || _arg[first + 5] != ':')
        return false;
    char* end = nullptr;
    std::string idText = _arg.substr(0, first);
    unsigned long long id = std::strtoull(idText.c_str(), &end, 0);
    if (idText.empty() || *end != '\0' || id > 0xFFFFFFFFull)
        return false;
    _id = static_cast<uint32_t>(id);
    _tag = 0;
    for (int i = 0; i < 4; ++i)
        _tag |= static_cast<uint32_t>(static_cast<uint8_t>(_arg[first + 1 + i])) << (8 * i);
    _file = _arg.substr(first + 6);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: packwriter <out.pack> <id>:<TAG>:<payload file> ...\n");
        return 2;
    }
    PackWriter writer;
    for (int i = 2; i < argc; ++i) {
        uint32_t id = 0;
        uint32_t tag = 0;
        std::string file;
        std::vector<uint8_t> bytes;
        if (!ParseAsset(argv[i], id, tag, file)) {
            std::fprintf(stderr, "packwriter: bad asset argument %s\n", argv[i]);
            return 2;
        }
        if (!ReadFileBytes(file, bytes)) {
            std::fprintf(stderr, "packwriter: cannot read %s\n", file.c_str());
            return 1;
        }
        if (tag == kPackTag)
            writer.AddRawBlob(id, std::move(bytes));
        else
            writer.AddBlob(id, tag, bytes);
    }
    std::string message;
    if (!writer.Write(argv[1], message)) {
        std::fprintf(stderr, "packwriter: %s\n", message.c_str());
        return 1;
    }
    return 0;
}
