#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zcs::core {
class AsyncServiceBase;
struct HttpDataWriter;
} // namespace zcs::core

namespace zcs::assets {

// One streaming GET from the content server into a writer, outside the cloud
// client's HTTP client (no identity headers). Its callbacks run on the service's
// worker, the writes on the transfer's thread; the service must outlive it.
class CdnAssetLoader {
public:
    using Completion = std::function<void(bool _success)>;
    // Runs on the transfer's thread, before any data, when a request that asked
    // for a range is answered with the whole file.
    using WholeFileAnswer = std::function<void()>;

    explicit CdnAssetLoader(core::AsyncServiceBase* _service) : m_service(_service) {}

    // Header lines are "Name: value". Completes with true for a 200 or 206 answer;
    // the body of any other answer never reaches the writer.
    void load(const std::string& _url, const std::shared_ptr<core::HttpDataWriter>& _writer,
              const std::vector<std::string>& _headers, Completion _onComplete,
              WholeFileAnswer _onWholeFile = nullptr);

private:
    core::AsyncServiceBase* m_service;
};

} // namespace zcs::assets
