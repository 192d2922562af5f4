#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace backend {

namespace {

constexpr std::size_t kContentChunkSize = 16384;
constexpr std::size_t kMaxSize = std::size_t(64) << 20;

// The byte at an offset of the file of a name: the same on every request.
char contentByte(const std::string& _name, std::size_t _offset)
{
    return static_cast<char>((std::hash<std::string>()(_name) + _offset * 31 + _offset / 7) & 0xFF);
}

} // namespace

void addContentEndpoints(Endpoints& _endpoints)
{
    // Files of a content server: "/cdn/<N>/<name>" answers N bytes made from the
    // path, tagged by it, sent in 16 KiB chunks with "pauseMs" (query) between them.
    _endpoints.get(R"(/cdn/(\d+)/.+)", [](Exchange& _exchange) {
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
        if (size > kMaxSize || pauseMs < 0) {
            _exchange.replyError(400, "at most 64 MiB, and no negative pause");
            return;
        }
        LocalBackend* backend = &_exchange.backend;
        const std::string name = request.path;
        // The same tag for the same file, for clients that check downloads against it.
        _exchange.response.set_header("ETag", "\"" + std::to_string(std::hash<std::string>()(name)) + "\"");
        _exchange.response.set_content_provider(
            size, "application/octet-stream",
            [backend, name, pauseMs](std::size_t _offset, std::size_t _length, httplib::DataSink& _sink) {
                if (_offset > 0 && pauseMs > 0 && backend->sleepUnlessStopped(std::chrono::milliseconds(pauseMs)))
                    return false;
                std::string chunk(std::min(_length, kContentChunkSize), '\0');
                for (std::size_t i = 0; i < chunk.size(); ++i)
                    chunk[i] = contentByte(name, _offset + i);
                return _sink.write(chunk.data(), chunk.size());
            });
    });
}

} // namespace backend
