/*
 * Streams one GET into a writer and reduces its outcome to a success flag. The status decides
 * first whether body data counts, each chunk then passes that gate, and the final response or an
 * error reaches the completion. The callbacks hold the writer and the completion themselves, so
 * they do not depend on the loader object.
 */
#include "zcs/assets/CdnAssetLoader.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/net/AsyncHttpRequest.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/HttpDataWriter.h"

#include <atomic>

namespace zcs::assets {

namespace {

constexpr int64_t kTimeout = 3600000;

bool isContent(int _status)
{
    return _status == 200 || _status == 206;
}

} // namespace

void CdnAssetLoader::load(const std::string& _url, const std::shared_ptr<core::HttpDataWriter>& _writer,
                          const std::vector<std::string>& _headers, Completion _onComplete,
                          WholeFileAnswer _onWholeFile)
{
    net::AsyncHttpRequest request = net::AsyncHttpRequest::get(_url, kTimeout);
    bool ranged = false;
    for (const std::string& line : _headers) {
        request.addHeaderLine(line);
        // Only a prefix counts: "Range: bytes=100-" matches, a line beginning with "If-Range:"
        // does not.
        ranged |= line.rfind("Range:", 0) == 0;
    }
    // An error page must not land in the asset's file; set and read on the transfer's thread.
    auto accepted = std::make_shared<std::atomic<bool>>(false);
    request.setHeadCallback([accepted, ranged, _onWholeFile](const net::HttpResponse& _response) {
        accepted->store(isContent(_response.statusCode));
        if (ranged && _response.statusCode == 200 && _onWholeFile)
            _onWholeFile();
    });
    request.setDataCallback([accepted, _writer](const char* _data, std::size_t _length) {
        // The flag starts as false, so data is dropped until a 200 or 206 has been seen.
        if (accepted->load())
            _writer->writeFunc(_data, _length);
    });
    // Success reflects the status alone; checking size and MD5 is left to the caller.
    request.setResponseCallback(
        [_onComplete](const net::HttpResponse& _response) { _onComplete(isContent(_response.statusCode)); });
    request.setErrorCallback([_url, _onComplete](const net::HttpError& _error) {
        TARNEL_LOG("CdnAssetLoader", lang::log::Error, "Unable to load resource %s + Error: %s (%d)", _url.c_str(),
                   _error.message.c_str(), _error.code);
        _onComplete(false);
    });
    request.submit(m_service->getTaskQueue());
}

} // namespace zcs::assets
