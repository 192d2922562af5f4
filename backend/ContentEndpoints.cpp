#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace backend {

namespace {

constexpr std::size_t kContentChunkSize = 16384;
// A paused chunk goes out in this many pieces with a share of the pause before each: a client
// that left is noticed at the next piece, not after the whole pause.
constexpr int kPiecesAChunk = 16;

// The byte at an offset of the file of a name: the same on every request.
char contentByte(const std::string& _name, std::size_t _offset)
{
    return static_cast<char>((std::hash<std::string>()(_name) + _offset * 31 + _offset / 7) & 0xFF);
}

// The paused downloads' places: taken while one runs, given back when its answer is done
// with, and waited on by tests that need a place to come free.
class PausedPlaces {
public:
    bool take()
    {
        std::lock_guard lock(m_mutex);
        if (m_taken >= limits::kPausedDownloads)
            return false;
        ++m_taken;
        return true;
    }
    void giveBack()
    {
        {
            std::lock_guard lock(m_mutex);
            --m_taken;
        }
        m_changed.notify_all();
    }
    // The places taken once at most _most are, or when _patience ends first.
    int waitForAtMost(int _most, std::chrono::milliseconds _patience)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, _patience, [&] { return m_taken <= _most; });
        return m_taken;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_taken = 0;
};

// A place among the paused downloads, given back when the answer is done with.
struct PausedPlace {
    explicit PausedPlace(PausedPlaces& _places) : places(_places) {}
    ~PausedPlace() { places.giveBack(); }
    PausedPlace(const PausedPlace&) = delete;
    PausedPlace& operator=(const PausedPlace&) = delete;

    PausedPlaces& places;
};

// How long a test's wait for a free place may take before the answer says how many are taken.
constexpr std::chrono::seconds kPlaceWait{60};

} // namespace

void addContentEndpoints(Endpoints& _endpoints)
{
    // Paused downloads each hold a server thread while their client stays: only a few at once.
    const auto paused = std::make_shared<PausedPlaces>();

    // For tests: answers once at most "atMost" paused downloads run (a client that left is
    // noticed at its download's next piece), with how many do.
    _endpoints.controlGet("/_control/cdn/paused", [paused](Exchange& _exchange) {
        int most = 0;
        try {
            most = std::stoi(_exchange.request.get_param_value("atMost"));
        } catch (const std::exception&) {
            _exchange.replyError(400, "\"atMost\" is a number");
            return;
        }
        Json::Value answer;
        answer["paused"] = paused->waitForAtMost(most, kPlaceWait);
        _exchange.reply(200, answer);
    });

    // Files of a content server: "/cdn/<N>/<name>" answers N bytes made from the
    // path, tagged by it, sent in 16 KiB chunks with "pauseMs" (query) between them.
    _endpoints.get(R"(/cdn/(\d+)/.+)", [paused](Exchange& _exchange) {
        const httplib::Request& request = _exchange.request;
        std::size_t size = 0;
        int pauseMs = 0;
        try {
            size = std::stoull(request.matches[1].str());
            pauseMs = request.has_param("pauseMs") ? std::stoi(request.get_param_value("pauseMs")) : 0;
        } catch (const std::exception&) {
            _exchange.replyError(400, "the size and \"pauseMs\" are numbers");
            return;
        }
        if (size > limits::kContentBytes || pauseMs < 0 || pauseMs > limits::kContentPauseMs) {
            _exchange.replyError(400, "at most " + std::to_string(limits::kContentBytes) + " bytes, and a pause of 0 to "
                                          + std::to_string(limits::kContentPauseMs) + " ms");
            return;
        }
        const std::string name = request.path;
        // The same tag for the same file, for clients that check downloads against it.
        _exchange.response.set_header("ETag", "\"" + std::to_string(std::hash<std::string>()(name)) + "\"");
        if (size == 0) {
            // A provider of no bytes would be sent without a length, never ending.
            _exchange.response.set_content("", "application/octet-stream");
            return;
        }
        std::shared_ptr<PausedPlace> place;
        if (pauseMs > 0 && size > kContentChunkSize) {
            if (!paused->take()) {
                _exchange.response.set_header("Retry-After", "1");
                _exchange.replyError(503, "at most " + std::to_string(limits::kPausedDownloads)
                                              + " paused downloads at once");
                return;
            }
            place = std::make_shared<PausedPlace>(*paused);
        }
        LocalBackend* backend = &_exchange.backend;
        const auto share = std::chrono::milliseconds(pauseMs) / kPiecesAChunk;
        _exchange.response.set_content_provider(
            size, "application/octet-stream",
            [backend, name, share, place](std::size_t _offset, std::size_t _length, httplib::DataSink& _sink) {
                const bool pausing = _offset > 0 && share.count() > 0;
                const std::size_t piece = pausing ? kContentChunkSize / kPiecesAChunk : kContentChunkSize;
                if (pausing && backend->sleepUnlessStopped(share))
                    return false;
                std::string chunk(std::min(_length, piece), '\0');
                for (std::size_t i = 0; i < chunk.size(); ++i)
                    chunk[i] = contentByte(name, _offset + i);
                return _sink.write(chunk.data(), chunk.size());
            });
    });
}

} // namespace backend
