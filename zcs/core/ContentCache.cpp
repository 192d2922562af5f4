/*
 * Maps URLs to files in the cache folder and queues an event once a fetch has succeeded or failed.
 * A fetch takes a reference and hands the work to the dispatcher, where download reports a file
 * already present, joins a transfer in flight or starts one that writes to a ".tmp" name. The
 * transfer ends in complete or fail, and a good body gets its final name before its entry is
 * filled in. Callers, the worker and the transfer callbacks share m_entries and m_downloads, so
 * both are touched only under m_mutex.
 */
#include "zcs/core/ContentCache.h"

#include "tarnel/modules/io/BasicFileSystem.h"
#include "tarnel/modules/io/CacheFileSystem.h"
#include "tarnel/modules/io/IOException.h"
#include "tarnel/modules/io/InputStream.h"
#include "tarnel/modules/io/Path.h"
#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/lang/event/EventProcessor.h"
#include "tarnel/modules/net/AsyncHttpRequest.h"
#include "tarnel/modules/net/HttpStatusCode.h"
#include "tarnel/modules/util/Sha1.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Exception.h"
#include "zcs/core/HttpDataWriter.h"
#include "zcs/core/Log.h"
#include "zcs/core/TaskDispatcher.h"

#include <sys/time.h>

#include <algorithm>
#include <cctype>

namespace zcs {

namespace {

constexpr const char* kContentCacheTag = "Ads/ContentCache";
constexpr int64_t kDownloadTimeout = 120000;
constexpr std::size_t kMaxUrlExtension = 4;
constexpr std::size_t kMaxGivenExtension = 16;

// File names are ours: an extension is letters and digits only, so nothing taken
// from a URL or a reply can reach into another folder.
bool isAcceptedExtension(const std::string& _extension, std::size_t _maxLength)
{
    // The lambda takes unsigned char because std::isalnum is undefined for negative values, which
    // a plain char from a URL may hold.
    return !_extension.empty() && _extension.size() <= _maxLength &&
           std::all_of(_extension.begin(), _extension.end(), [](unsigned char _c) { return std::isalnum(_c); });
}

// Used on cleanup paths, where a file that cannot be deleted must not keep the waiting fetches
// from being notified.
void removeQuietly(const std::string& _path)
{
    try {
        if (io::CacheFileSystem::isFile(_path))
            io::CacheFileSystem::remove(_path);
    } catch (const io::IOException&) {
    }
}

} // namespace

// What the transfer callbacks reach the cache through: the cache clears it when
// it goes, so a late completion finds no cache instead of a freed one.
struct ContentCache::Guard {
    // Held for the whole of a transfer callback, so the destructor waits for one that is running
    // before it clears the pointer.
    std::mutex mutex;
    ContentCache* cache;
};

ContentCache::ContentCache(core::AsyncServiceBase& _owner, const std::string& _folder, uint64_t _maxSize)
    : m_maxSize(_maxSize), m_folder(_folder), m_owner(_owner),
      m_dispatcher(std::make_unique<TaskDispatcher>(true, false)), m_guard(std::make_shared<Guard>())
{
    m_guard->cache = this;
}

ContentCache::~ContentCache()
{
    // The dispatcher goes first because its jobs use this object and may still start transfers.
    // Only then is the guard cleared, which also covers the transfers those last jobs started.
    m_dispatcher.reset();
    std::lock_guard lock(m_guard->mutex);
    m_guard->cache = nullptr;
}

void ContentCache::setHeaders(const std::vector<std::string>& _headers)
{
    // Written without m_mutex, while download reads the list on the worker; a change after the
    // first fetch would race with it.
    m_headers = _headers;
}

void ContentCache::fetch(const std::string& _url, const std::string& _extension, bool _keepData)
{
    lang::MutexLock lock(m_mutex);
    // The reference is taken before the job is queued, so the entry exists, with an empty
    // fileName, while the download is pending.
    ++m_entries[_url].referenceCount;
    m_dispatcher->enqueue([this, _url, _extension, _keepData] { download(_url, _extension, _keepData); });
}

void ContentCache::fetch(const std::string& _url, const std::string& _extension)
{
    fetch(_url, _extension, false);
}

void ContentCache::fetchData(const std::string& _url)
{
    fetch(_url, "", true);
}

// The caller must hold m_mutex. The count is compared before it drops: at 2 it becomes 1 and the
// entry stays, at 1 the entry is erased along with any kept bytes. The file itself stays on disk
// until clean needs the room. An unknown URL is ignored.
void ContentCache::releaseLocked(const std::string& _url)
{
    const auto found = m_entries.find(_url);
    if (found != m_entries.end() && found->second.referenceCount-- == 1)
        m_entries.erase(found);
}

void ContentCache::release(const std::string& _url)
{
    lang::MutexLock lock(m_mutex);
    releaseLocked(_url);
}

std::string ContentCache::getFilePath(const std::string& _url)
{
    lang::MutexLock lock(m_mutex);
    const auto found = m_entries.find(_url);
    if (found == m_entries.end())
        return {};
    const std::string fileName = found->second.fileName;
    // The entry alone is not proof, since the file may have vanished from the cache folder, so the
    // disk is asked too.
    if (!fileName.empty() && io::CacheFileSystem::isFile(fileName)) {
        // Only the time of a file still there: touching would make one deleted meanwhile again.
        m_dispatcher->enqueue([fileName] { ::utimes(io::CacheFileSystem::abspath(fileName).c_str(), nullptr); });
        return found->second.absolutePath;
    }
    // With no path to hand out there is nothing for the caller to release later, so its reference
    // ends here.
    releaseLocked(_url);
    return {};
}

std::vector<uint8_t> ContentCache::takeData(const std::string& _url)
{
    lang::MutexLock lock(m_mutex);
    const auto found = m_entries.find(_url);
    if (found == m_entries.end())
        return {};
    std::vector<uint8_t> data = std::move(found->second.data);
    // Other references may keep the entry alive; a second take then returns no bytes but still
    // gives up a reference.
    found->second.data.clear();
    releaseLocked(_url);
    return data;
}

// The name depends only on the URL and extension, so a file from an earlier run is found again.
// "x/clip.mp4" gives 40 hex digits plus ".mp4"; "x/clip.mp4?id=1" has the tail "mp4?id=1", which
// is refused, and gets no extension. A given extension that is refused does not fall back to the
// URL's.
std::string ContentCache::fileNameFor(const std::string& _url, const std::string& _extension) const
{
    std::string name = util::sha1Hex(_url);
    std::string extension;
    if (!_extension.empty()) {
        if (isAcceptedExtension(_extension, kMaxGivenExtension))
            extension = _extension;
    } else if (const std::size_t dot = _url.rfind('.'); dot != std::string::npos) {
        const std::string tail = _url.substr(dot + 1);
        if (isAcceptedExtension(tail, kMaxUrlExtension))
            extension = tail;
    }
    if (!extension.empty())
        name += "." + extension;
    return io::Path(m_folder, name).full();
}

void ContentCache::download(const std::string& _url, const std::string& _extension, bool _keepData)
{
    const std::string file = fileNameFor(_url, _extension);
    const std::string temp = file + ".tmp";
    if (!io::CacheFileSystem::isDirectory(m_folder))
        io::CacheFileSystem::createDirectory(m_folder, false);
    if (io::CacheFileSystem::isFile(file)) {
        updateCacheAndNotifyListeners(_url, file, _keepData);
        return;
    }
    {
        lang::MutexLock lock(m_mutex);
        const auto running = m_downloads.find(temp);
        // Another fetch is already writing this temporary file. This one only adds itself to the
        // count, and its wish for the bytes is merged in, so a single transfer serves them all.
        if (running != m_downloads.end()) {
            ++running->second.fetches;
            running->second.keepData |= _keepData;
            return;
        }
        // The new record starts with fetches at 1, which stands for this fetch. It is made before
        // clean runs, so the temporary name is already among those clean spares.
        m_downloads[temp].keepData = _keepData;
    }
    auto writer = std::make_shared<core::HttpDataWriter>();
    try {
        // Room is made before the body arrives and its size is not known yet, so the folder can
        // exceed m_maxSize by what is downloaded afterwards.
        clean();
        ZCS_LOG(kContentCacheTag, "Download %s", _url.c_str());
        writer->stream = io::CacheFileSystem::openOutputStream(temp, false);
    } catch (...) {
        finishDownload(temp); // nothing is in flight after all
        throw;
    }
    net::AsyncHttpRequest request = net::AsyncHttpRequest::get(_url, kDownloadTimeout);
    for (const std::string& line : m_headers)
        request.addHeaderLine(line);
    // The data callback touches only the writer, which it co-owns, so it needs no guard and works
    // even after the cache is gone.
    request.setDataCallback([writer](const char* _data, std::size_t _length) { writer->writeFunc(_data, _length); });
    // Everything is captured by value, because download has returned by the time the reply comes.
    // The cache is reached only through the guard, under its mutex.
    request.setResponseCallback([guard = m_guard, _url, file, temp, writer](const net::HttpResponse& _response) {
        std::lock_guard lock(guard->mutex);
        if (guard->cache != nullptr)
            guard->cache->complete(_url, file, temp, *writer, _response.statusCode);
    });
    request.setErrorCallback([guard = m_guard, _url, file, temp, writer](const net::HttpError& _error) {
        std::lock_guard lock(guard->mutex);
        if (guard->cache != nullptr)
            guard->cache->fail(_url, file, temp, *writer, _error.code, _error.message);
    });
    request.submit(m_owner.getTaskQueue());
}

// Removing the record ends both the joining of new fetches and the protection from clean. Without
// a record the answer is 1, so the caller still notifies once.
int ContentCache::finishDownload(const std::string& _temp)
{
    lang::MutexLock lock(m_mutex);
    const auto found = m_downloads.find(_temp);
    if (found == m_downloads.end())
        return 1;
    const int fetches = found->second.fetches;
    m_downloads.erase(found);
    return fetches;
}

void ContentCache::complete(const std::string& _url, const std::string& _file, const std::string& _temp,
                            core::HttpDataWriter& _writer, int _status)
{
    // The writer lets go of the stream before the file is synced and renamed; writeFunc ignores
    // blocks once it has none.
    _writer.stream = nullptr;
    bool keepData = false;
    {
        lang::MutexLock lock(m_mutex);
        // Read now, because finishDownload erases the record that holds the flag.
        if (const auto found = m_downloads.find(_temp); found != m_downloads.end())
            keepData = found->second.keepData;
    }
    try {
        // Only a plain 200 with at least one byte written and no failed write counts as success.
        // The exceptions thrown here are caught below and lead to the shared failure path.
        if (_status != 200)
            throw Exception(net::getStatusString(_status), _status);
        if (_writer.total == 0)
            throw Exception("Empty response");
        if (_writer.failed)
            throw Exception("Write failed");
        {
            lang::MutexLock lock(m_mutex);
            const auto found = m_entries.find(_url);
            if (found != m_entries.end() && !found->second.fileName.empty()) {
                for (int fetches = finishDownload(_temp); fetches > 0; --fetches)
                    notify(_url, true);
                return;
            }
        }
        // A crash after the rename must not leave the final name over missing data.
        io::BasicFileSystem::sync(io::CacheFileSystem::abspath(_temp));
        io::CacheFileSystem::rename(_temp, _file);
        // The temporary file is gone: later fetches of the URL find the file itself.
        updateCacheAndNotifyListeners(_url, _file, keepData, finishDownload(_temp));
        return;
    } catch (const io::IOException& error) {
        ZCS_LOG(kContentCacheTag, "IOException when renaming temporary file: %s", error.what());
    } catch (const Exception& error) {
        ZCS_LOG(kContentCacheTag, "Download failed: %s", error.what());
    }
    bool success = true;
    {
        lang::MutexLock lock(m_mutex);
        const auto found = m_entries.find(_url);
        // A failed transfer does not harm a URL whose entry already has a file: that file stays
        // and the fetches hear success. Without such an entry both names are removed and they hear
        // failure.
        if (found == m_entries.end() || found->second.fileName.empty()) {
            removeQuietly(_file);
            removeQuietly(_temp);
            success = false;
        }
    }
    // finishDownload runs once, in the loop's initializer. With one starter and two fetches that
    // joined it returns 3, so three events are queued.
    for (int fetches = finishDownload(_temp); fetches > 0; --fetches)
        notify(_url, success);
}

void ContentCache::fail(const std::string& _url, const std::string& _file, const std::string& _temp,
                        core::HttpDataWriter& _writer, int _code, const std::string& _message)
{
    _writer.stream = nullptr;
    ZCS_LOG(kContentCacheTag, "Download HTTP Request failed with error '%s' and error code %d", _message.c_str(),
            _code);
    removeQuietly(_file);
    removeQuietly(_temp);
    for (int fetches = finishDownload(_temp); fetches > 0; --fetches)
        notify(_url, false);
}

// Also the path for a file that was there before the fetch, with one notification. Opening the
// file shows that it can be read and supplies its absolute path; if that fails, the file is
// deleted so that a later fetch downloads it anew.
void ContentCache::updateCacheAndNotifyListeners(const std::string& _url, const std::string& _file, bool _keepData,
                                                 int _notifications)
{
    try {
        const lang::Ptr<io::InputStream> stream = io::CacheFileSystem::openInputStream(_file);
        const std::string path = stream->name();
        std::vector<uint8_t> data;
        if (_keepData)
            data = io::readAll(*stream);
        {
            lang::MutexLock lock(m_mutex);
            Entry& entry = m_entries[_url];
            entry.fileName = _file;
            entry.absolutePath = path;
            // A fetch that did not ask for the bytes leaves those kept for an earlier one in
            // place.
            if (!data.empty())
                entry.data = std::move(data);
        }
        // The entry is filled in before the events are queued, so a listener that asks for the
        // path finds it.
        for (int i = 0; i < _notifications; ++i)
            notify(_url, true);
    } catch (const io::IOException& error) {
        ZCS_LOG(kContentCacheTag, "Update to cache file-system failed: %s", error.what());
        removeQuietly(_file);
        for (int i = 0; i < _notifications; ++i)
            notify(_url, false);
    }
}

// Deletes by age until the total fits. With a limit of 100 and files of 60, 30 and 40, oldest
// first, the total is 130; deleting the 60 leaves 70 and the loop stops. Files in use are passed
// over, so the folder may stay above the limit.
void ContentCache::clean()
{
    struct Record {
        std::string path;
        int64_t mtime;
        int64_t size;
    };
    std::vector<Record> records;
    uint64_t total = 0;
    for (const io::DirEntry& entry : io::CacheFileSystem::enumerate(m_folder, "", io::DirEntry::TYPE_FILE, false)) {
        // Built the same way as in fileNameFor, so that these paths compare equal to the names
        // collected in inUse.
        const std::string path = io::Path(m_folder, entry.path).full();
        records.push_back({path, io::CacheFileSystem::mtime(path), io::CacheFileSystem::size(path)});
        total += static_cast<uint64_t>(records.back().size);
    }
    if (total <= m_maxSize)
        return;
    ZCS_LOG(kContentCacheTag, "Clean cache, size %zd", static_cast<ssize_t>(total));

    std::set<std::string> inUse;
    {
        lang::MutexLock lock(m_mutex);
        for (const auto& [url, entry] : m_entries)
            inUse.insert(entry.fileName);
        for (const auto& [temp, download] : m_downloads)
            inUse.insert(temp);
    }
    // getFilePath renews the modification time, so this order is by last use rather than by
    // download.
    std::sort(records.begin(), records.end(),
              [](const Record& _a, const Record& _b) { return _a.mtime < _b.mtime; });
    for (const Record& record : records) {
        if (total <= m_maxSize)
            break;
        if (inUse.count(record.path) != 0)
            continue;
        ZCS_LOG(kContentCacheTag, "Delete %s", record.path.c_str());
        io::CacheFileSystem::remove(record.path);
        total -= static_cast<uint64_t>(record.size);
    }
    ZCS_LOG(kContentCacheTag, "Cache new size %zd", static_cast<ssize_t>(total));
}

// Only queues the event, so no listener runs inside the cache's own calls or under its locks.
void ContentCache::notify(const std::string& _url, bool _success)
{
    lang::event::EventProcessor::getDefault().enqueue(0, 0.0f, m_event, _url, _success);
}

} // namespace zcs
