#pragma once
#include "zcs/assets/Assets.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zcs::core {
struct HttpDataWriter;
}

namespace zcs::assets {

// Asset files live below this folder of the app-data root: "<folder><name>" is the
// asset, with ".tmp" while a download from the first byte runs and ".part" for the
// bytes of an interrupted one.
inline constexpr const char* kAssetFolder = "assets_service/";
inline constexpr const char* kTemporarySuffix = ".tmp";
inline constexpr const char* kPartialSuffix = ".part";

// Whether a name from the server may become a file below the asset folder: a
// relative path ("/" makes subfolders) whose pieces are neither empty, "." nor
// "..", holding no "\", ":" or NUL.
bool isSafeAssetName(const std::string& _name);

// The file of a record (an asset name, maybe with a suffix) relative to the
// app-data root. Throws zcs::Exception for a name that is not safe, after logging
// it as an error.
std::string assetFile(const std::string& _record);

// A writer on the record's file, from its first byte or appending, that takes no
// more than _limit bytes; the file's folders are made when missing. Throws when
// the file cannot be opened.
std::shared_ptr<core::HttpDataWriter> openDownload(const std::string& _record, bool _append, uint64_t _limit);
// Closes the writer's file and drops the writer; the bytes it refused past its limit.
uint64_t closeDownload(std::shared_ptr<core::HttpDataWriter>& _writer);

// Checks a finished download, the file of the record _download, against the
// asset: its length plus the _dropped bytes the writer refused past the expected
// size must be the asset's size, and its MD5 the asset's hash. A file that passes
// is forced to disk, becomes the asset file and gives the asset its checksum
// record; one that fails is deleted. Throws zcs::Exception saying what failed.
void acceptDownload(const Assets::Info& _info, const std::string& _download, uint64_t _dropped);

} // namespace zcs::assets
