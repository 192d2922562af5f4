/*
 * Finishes an asset whose first bytes already lie in a partial file. load() measures that file,
 * asks the CDN loader for the bytes after it and hands over a writer that appends. One callback
 * reports the end of the transfer to resumed(), the other empties the partial file through the
 * same writer object when the body turns out to be the whole file. resumed() goes on to finalise()
 * or starts one plain download. m_writer carries the open stream and its counters through these
 * steps, so it is closed before the file is opened again or checked.
 */
#include "zcs/assets/ResumeLoadAsset.h"

#include "tarnel/modules/io/AppDataFileSystem.h"
#include "tarnel/modules/lang/Log.h"
#include "zcs/assets/AssetFiles.h"
#include "zcs/assets/CdnAssetLoader.h"
#include "zcs/assets/Checksum.h"
#include "zcs/core/HttpDataWriter.h"
#include "zcs/core/Log.h"

namespace zcs::assets {

namespace {

constexpr const char* kResumeLoadAssetTag = "Assets";

// Empties the partial file for a whole-file answer to a range request; on the
// transfer's thread, before the writer sees any data.
void restartPartialFile(core::HttpDataWriter& _writer, const std::string& _partial, uint64_t _size)
{
    TARNEL_LOG(kResumeLoadAssetTag, lang::log::Warning, "The server sent all of %s instead of its end; starting it again",
               _partial.c_str());
    // The old stream is let go before the same file is opened again. The counters restart because
    // the body now begins at byte 0, so the limit becomes the full size instead of the missing
    // part.
    _writer.stream = nullptr;
    _writer.total = 0;
    _writer.dropped = 0;
    _writer.limit = _size;
    try {
        // The running transfer already holds _writer, so only the stream is taken from the new
        // writer and put into the old one.
        _writer.stream = openDownload(_partial, false, _size)->stream;
    } catch (const std::exception& error) {
        TARNEL_LOG(kResumeLoadAssetTag, lang::log::Error, "Could not restart %s: %s", _partial.c_str(), error.what());
        _writer.failed = true;
    }
}

} // namespace

void ResumeLoadAsset::load(const Assets::Info& _info, Completion _onComplete)
{
    const std::string partial = _info.name + kPartialSuffix;
    const uint64_t size = static_cast<uint64_t>(_info.size);
    std::string range;
    try {
        const std::string file = assetFile(partial);
        ZCS_LOG(kResumeLoadAssetTag, "Creating an appending output stream for %s", io::AppDataFileSystem::abspath(file).c_str());
        const uint64_t length = static_cast<uint64_t>(io::AppDataFileSystem::size(file));
        // With 1000 of 5000 bytes kept this gives "bytes=1000-5000". HTTP counts the end as
        // included and cuts it back to the last byte, here 4999.
        range = "Range: bytes=" + std::to_string(length) + "-" + std::to_string(size);
        // The limit is what is still missing, 4000 in that example. The comparison keeps the
        // unsigned subtraction from wrapping when the partial file is already longer than the
        // asset.
        m_writer = openDownload(partial, true, length < size ? size - length : 0);
    } catch (const std::exception&) {
        _onComplete(false);
        return;
    }
    m_cdn->load(
        _info.url, m_writer, {range},
        [this, _info, _onComplete](bool _success) { resumed(_info, _success, _onComplete); },
        [writer = m_writer, partial, size] { restartPartialFile(*writer, partial, size); });
}

void ResumeLoadAsset::resumed(const Assets::Info& _info, bool _success, const Completion& _onComplete)
{
    if (_success) {
        _onComplete(finalise(_info));
        return;
    }
    closeDownload(m_writer);
    TARNEL_LOG(kResumeLoadAssetTag, lang::log::Warning, "Couldn't resume downloading of %s, trying to load the whole file",
               _info.name.c_str());
    try {
        m_writer = openDownload(_info.name + kPartialSuffix, false, static_cast<uint64_t>(_info.size));
    } catch (const std::exception& error) {
        ZCS_LOG(kResumeLoadAssetTag, "exception during asset downloading: %s", error.what());
        _onComplete(false);
        return;
    }
    m_cdn->load(_info.url, m_writer, {}, [this, _info, _onComplete](bool _retried) {
        if (_retried) {
            _onComplete(finalise(_info));
        } else {
            closeDownload(m_writer);
            _onComplete(false);
        }
    });
}

bool ResumeLoadAsset::finalise(const Assets::Info& _info)
{
    const uint64_t dropped = closeDownload(m_writer);
    const std::string partial = _info.name + kPartialSuffix;
    bool accepted = false;
    try {
        // Checked like a whole download: the kept bytes may come from another run or a
        // server that changed the file, and a spliced file must not become the asset.
        acceptDownload(_info, partial, dropped);
        accepted = true;
    } catch (const std::exception& error) {
        ZCS_LOG(kResumeLoadAssetTag, "exception during asset downloading: %s", error.what());
    }
    // Has its own try block, so a record that cannot be removed is logged and does not change the
    // result settled above.
    try {
        Checksum::remove(partial);
    } catch (const std::exception& error) {
        ZCS_LOG(kResumeLoadAssetTag, "exception during asset downloading: %s", error.what());
    }
    return accepted;
}

} // namespace zcs::assets
