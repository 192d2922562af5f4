#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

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

// A place among the paused downloads, given back when the answer is done with.
struct PausedPlace {
    explicit PausedPlace(std::atomic<int>& _running) : running(_running) {}
    ~PausedPlace() { --running; }
    PausedPlace(const PausedPlace&) = delete;
    PausedPlace& operator=(const PausedPlace&) = delete;

    std::atomic<int>& running;
};

} // namespace

void addContentEndpoints(Endpoints& _endpoints)
{
    // Paused downloads each hold a server thread while their client stays: only a few at once.
    const auto paused = std::make_shared<std::atomic<int>>(0);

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
            if (++*paused > limits::kPausedDownloads) {
                --*paused;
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
