#pragma once
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/lang/Object.h"
#include "tarnel/modules/lang/event/Event.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zcs {

class TaskDispatcher;

namespace core {
class AsyncServiceBase;
struct HttpDataWriter;
} // namespace core

// Downloaded files (ad videos, images) kept in one folder of the cache file
// system, bounded in total size. Each URL is downloaded once into a file named
// after the SHA-1 of the URL, with an extension of letters and digits; callers
// hold a reference per fetch until they release it. Downloads run one at a time
// on the cache's own worker, their transfers on the owner service's HTTP thread;
// listeners of getEvent() hear (URL, success) on the host thread. Before each
// download the oldest files no entry refers to are deleted until the folder fits.
class ContentCache : public lang::Object {
public:
    using Event = lang::event::Event<void(const std::string& _url, bool _success)>;

    struct Entry {
        std::string fileName;     // relative to the cache root; empty until downloaded
        std::string absolutePath;
        std::vector<uint8_t> data; // only when the fetch asked for the bytes
        int32_t referenceCount = 0;
    };

    // The owner must outlive the cache.
    ContentCache(core::AsyncServiceBase& _owner, const std::string& _folder, uint64_t _maxSize);
    // Waits for the queued download jobs; transfers still running then end unheard.
    ~ContentCache() override;

    // "Name: value" lines sent with every download; set before the first fetch.
    void setHeaders(const std::vector<std::string>& _headers);

    // Takes a reference on the URL and queues its download (or, when the file is
    // there, only the notification). The extension names the file's type; empty
    // takes up to four letters and digits after the URL's last ".".
    void fetch(const std::string& _url, const std::string& _extension, bool _keepData);
    void fetch(const std::string& _url, const std::string& _extension);
    // A fetch that also keeps the file's bytes for takeData.
    void fetchData(const std::string& _url);

    // The file's absolute path (and the file counts as used now), or empty, which
    // also releases one reference, when there is no downloaded file.
    std::string getFilePath(const std::string& _url);
    // Moves the kept bytes out and releases one reference.
    std::vector<uint8_t> takeData(const std::string& _url);
    void release(const std::string& _url);
    // The reference count of the cache object itself.
    using lang::Object::release;

    const Event& getEvent() const { return m_event; }

private:
    struct Guard;

    std::string fileNameFor(const std::string& _url, const std::string& _extension) const;
    void download(const std::string& _url, const std::string& _extension, bool _keepData);
    void complete(const std::string& _url, const std::string& _file, const std::string& _temp,
                  core::HttpDataWriter& _writer, int _status);
    void fail(const std::string& _url, const std::string& _file, const std::string& _temp,
              core::HttpDataWriter& _writer, int _code, const std::string& _message);
    void updateCacheAndNotifyListeners(const std::string& _url, const std::string& _file, bool _keepData,
                                       int _notifications = 1);
    // Ends the transfer of a temporary file; the number of fetches that waited for it.
    int finishDownload(const std::string& _temp);
    void clean();
    void releaseLocked(const std::string& _url);
    void notify(const std::string& _url, bool _success);

    Event m_event;
    lang::Mutex m_mutex;
    uint64_t m_maxSize;
    std::string m_folder;
    std::map<std::string, Entry> m_entries;
    // Transfers in flight by temporary file: one per file, kept out of eviction;
    // fetches of the same URL meanwhile wait for it instead of writing the same file.
    struct Download {
        int fetches = 1;
        bool keepData = false;
    };
    std::map<std::string, Download> m_downloads;
    std::vector<std::string> m_headers;
    core::AsyncServiceBase& m_owner;
    std::unique_ptr<TaskDispatcher> m_dispatcher;
    std::shared_ptr<Guard> m_guard;
};

} // namespace zcs
