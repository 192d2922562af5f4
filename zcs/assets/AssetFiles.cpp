#include "zcs/assets/AssetFiles.h"

#include "tarnel/modules/io/AppDataFileSystem.h"
#include "tarnel/modules/io/BasicFileSystem.h"
#include "tarnel/modules/io/source/std/FileOutputStream.h"
#include "tarnel/modules/lang/Format.h"
#include "tarnel/modules/lang/Log.h"
#include "zcs/assets/Checksum.h"
#include "zcs/core/Exception.h"
#include "zcs/core/HttpDataWriter.h"
#include "zcs/core/Log.h"

namespace zcs::assets {

namespace {

constexpr const char* kAssetFilesTag = "Assets";

// The name as a log line may show it: control characters would garble the line.
std::string loggable(std::string _name)
{
    for (char& c : _name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    return _name;
}

void removeQuietly(const std::string& _file)
{
    try {
        if (io::AppDataFileSystem::isFile(_file))
            io::AppDataFileSystem::remove(_file);
    } catch (const std::exception& error) {
        TARNEL_LOG(kAssetFilesTag, lang::log::Warning, "Could not delete %s: %s", _file.c_str(), error.what());
    }
}

} // namespace

bool isSafeAssetName(const std::string& _name)
{
    if (_name.empty() || _name.find_first_of(std::string("\\:\0", 3)) != std::string::npos)
        return false;
    // An empty piece (a leading "/" among them) or a "." would name a folder, which a
    // rename onto it deletes; ".." leaves the folder.
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = _name.find('/', start);
        const std::string piece = _name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (piece.empty() || piece == "." || piece == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

std::string assetFile(const std::string& _record)
{
    if (!isSafeAssetName(_record)) {
        TARNEL_LOG(kAssetFilesTag, lang::log::Error, "Refused the asset name \"%s\": it is not a safe file name",
                   loggable(_record).c_str());
        throw Exception("Unsafe asset name");
    }
    return kAssetFolder + _record;
}

std::shared_ptr<core::HttpDataWriter> openDownload(const std::string& _record, bool _append, uint64_t _limit)
{
    const std::string file = assetFile(_record);
    const std::string folder = file.substr(0, file.rfind('/'));
    if (!io::AppDataFileSystem::isDirectory(folder))
        io::AppDataFileSystem::createDirectory(folder, true);
    auto writer = std::make_shared<core::HttpDataWriter>();
    writer->stream = lang::Ptr<io::OutputStream>(new io::FileOutputStream(
        io::AppDataFileSystem::abspath(file), _append ? io::FileOutputStream::Append : io::FileOutputStream::Truncate));
    writer->limit = _limit;
    return writer;
}

uint64_t closeDownload(std::shared_ptr<core::HttpDataWriter>& _writer)
{
    if (!_writer)
        return 0;
    const uint64_t dropped = _writer->dropped;
    // The request may still hold the writer; its file closes now.
    _writer->stream = nullptr;
    _writer.reset();
    return dropped;
}

void acceptDownload(const Assets::Info& _info, const std::string& _download, uint64_t _dropped)
{
    const std::string file = assetFile(_download);
    const std::string target = assetFile(_info.name);
    try {
        const uint64_t received = static_cast<uint64_t>(io::AppDataFileSystem::size(file)) + _dropped;
        if (received != static_cast<uint64_t>(_info.size))
            throw Exception(lang::Format("Incorrect file size. Expected {0} but got {1}.", _info.size, received).toString());
        const std::string calculated = Checksum::calculate(_download);
        if (calculated != _info.hash)
            throw Exception(
                lang::Format("Calculated checksum {0} differs from expected checksum {1}.", calculated, _info.hash)
                    .toString());
        io::BasicFileSystem::sync(io::AppDataFileSystem::abspath(file));
        ZCS_LOG(kAssetFilesTag, "Moving %s to %s", file.c_str(), target.c_str());
        io::AppDataFileSystem::rename(file, target);
        Checksum::set(_info.name, calculated);
    } catch (...) {
        // A short or altered download is never kept as the asset: the game would read a torn
        // file, and the next start would trust it without downloading it again.
        removeQuietly(file);
        throw;
    }
}

} // namespace zcs::assets
