#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <deque>

namespace backend {

// What a test asks the backend to do instead of (or on top of) answering normally
// at one path. Scripts of a path are used in the order they were added, each for
// its number of requests.
struct Fault {
    int status = 0;            // answer with this status instead of the endpoint (0: the endpoint answers)
    int delayMs = 0;           // wait this long first
    bool drop = false;         // close the connection without a complete answer
    bool badSignature = false; // the endpoint spoils the signature it sends
    bool paddedSignature = false; // the endpoint sends its signature with "=" padding
    std::string omitMember;    // the endpoint leaves this member out of its answer
    int answerStatus = 0;      // the endpoint answers as usual, with this status (0: its own)
    std::optional<std::string> body; // the answer's body (status 200 when no status is given)
    int times = 1;             // how many requests it serves; 0 or less: every request
    std::string method;        // only requests of this method take it ("HEAD", "GET"; empty: any)
    // Asked of file routes, which still answer (see the asset CDN):
    int64_t cutAfter = -1;     // close the connection after this many body bytes (-1: never)
    bool ignoreRange = false;  // answer a Range request with the whole file and 200
    int64_t lengthDelta = 0;   // send this many bytes more (or, below 0, fewer) than asked for
    bool corrupt = false;      // change the last byte sent
};

// The scripts by request path ("/echo/1/apps/app/things"); thread-safe. The scripts of
// kEveryPath serve the paths without scripts of their own (a backend that stalls throughout).
class FaultScripts {
public:
    static constexpr const char* kEveryPath = "*";

    void add(const std::string& _path, const Fault& _fault);
    // Forgets the scripts of the path, or of every path when it is empty.
    void clear(const std::string& _path);
    // The fault for a request of the method at the path, if any; uses one of its times.
    std::optional<Fault> take(const std::string& _path, const std::string& _method);

private:
    std::mutex m_mutex;
    std::map<std::string, std::deque<Fault>> m_scripts;
};

} // namespace backend
