/*
 * Runs a download from the first byte and settles what becomes of its temporary file. load opens
 * the writer and starts the transfer; complete closes the writer before any check or rename, then
 * accepts the file or sets it aside as a partial one. An exception from opening, accepting or
 * renaming ends as a false completion.
 */
#include "zcs/assets/LoadAssetFromBeginning.h"

#include "tarnel/modules/io/AppDataFileSystem.h"
#include "tarnel/modules/lang/Log.h"
#include "zcs/assets/AssetFiles.h"
#include "zcs/assets/CdnAssetLoader.h"
#include "zcs/assets/Checksum.h"
#include "zcs/core/HttpDataWriter.h"
#include "zcs/core/Log.h"

namespace zcs::assets {

namespace {

constexpr const char* kLoadAssetFromBeginningTag = "Assets";

} // namespace

void LoadAssetFromBeginning::load(const Assets::Info& _info, Completion _onComplete)
{
    try {
        const std::string temp = _info.name + kTemporarySuffix;
        ZCS_LOG(kLoadAssetFromBeginningTag, "Creating output stream for %s", io::AppDataFileSystem::abspath(assetFile(temp)).c_str());
        m_writer = openDownload(temp, false, static_cast<uint64_t>(_info.size));
    } catch (const std::exception& error) {
        ZCS_LOG(kLoadAssetFromBeginningTag, "exception during asstet loading: %s", error.what());
        // Runs the completion before load returns, as no transfer was started.
        _onComplete(false);
        return;
    }
    // The raw this stays valid because the completion passed in by AssetsImpl holds the loader,
    // and this function holds that completion.
    m_cdn->load(_info.url, m_writer, {},
                [this, _info, _onComplete](bool _success) { _onComplete(complete(_info, _success)); });
}

bool LoadAssetFromBeginning::complete(const Assets::Info& _info, bool _success)
{
    const uint64_t dropped = closeDownload(m_writer);
    const std::string temp = _info.name + kTemporarySuffix;
    try {
        if (_success) {
            // If this throws, the catch below leads to false and no partial file is kept, unlike
            // after an interrupted transfer.
            acceptDownload(_info, temp, dropped);
            return true;
        }
        const std::string tempFile = assetFile(temp);
        ZCS_LOG(kLoadAssetFromBeginningTag, "tempFileName: %s", tempFile.c_str());
        if (io::AppDataFileSystem::isFile(tempFile)) {
            ZCS_LOG(kLoadAssetFromBeginningTag, "%s found", tempFile.c_str());
            TARNEL_LOG(kLoadAssetFromBeginningTag, lang::log::Warning,
                       "Couldn't complete the saving of asset %s, creating the partial file to resume later.",
                       _info.name.c_str());
            // Renaming first means a failed rename writes no record. The hash tells a later load
            // which version the bytes belong to: for hat, hat.tmp becomes hat.part, recorded under
            // assets#hat.part.
            io::AppDataFileSystem::rename(tempFile, assetFile(_info.name + kPartialSuffix));
            Checksum::set(_info.name + kPartialSuffix, _info.hash);
        }
    } catch (const std::exception& error) {
        ZCS_LOG(kLoadAssetFromBeginningTag, "exception during asset downloading: %s", error.what());
    }
    return false;
}

} // namespace zcs::assets
