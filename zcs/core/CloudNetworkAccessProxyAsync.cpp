/*
 * Builds a platform request for each HTTP verb and submits it to the caller's queue. The verb
 * methods create the request from URL and timeout; post and put pass through
 * submitHttpTaskWithBody, which adds the bytes, and all five end in submitHttpTaskWithoutBody.
 * That last step adds the headers, wraps both callbacks with logging and submits. The wrappers run
 * later, when the queue delivers the result, so they own copies of what they use.
 */
#include "zcs/core/CloudNetworkAccessProxyAsync.h"

#include "zcs/core/Log.h"
#include "zcs/core/LogRedaction.h"

namespace zcs::core {

void CloudNetworkAccessProxyAsync::del(net::HttpTaskQueue& _queue, const std::string& _url,
                                       const HeaderLines& _headers, int _timeout, ResponseCallback _onResponse,
                                       ErrorCallback _onError, int _requestId, const char* _tag)
{
    // The factory already puts URL and timeout into the request; they are passed along a second
    // time only to fit the shared signature.
    submitHttpTaskWithoutBody(net::AsyncHttpRequest::del(_url, _timeout), _queue, _url, _headers, _timeout,
                              std::move(_onResponse), std::move(_onError), _requestId, _tag);
}

void CloudNetworkAccessProxyAsync::get(net::HttpTaskQueue& _queue, const std::string& _url,
                                       const HeaderLines& _headers, int _timeout, ResponseCallback _onResponse,
                                       ErrorCallback _onError, int _requestId, const char* _tag)
{
    submitHttpTaskWithoutBody(net::AsyncHttpRequest::get(_url, _timeout), _queue, _url, _headers, _timeout,
                              std::move(_onResponse), std::move(_onError), _requestId, _tag);
}

void CloudNetworkAccessProxyAsync::head(net::HttpTaskQueue& _queue, const std::string& _url,
                                        const HeaderLines& _headers, int _timeout, ResponseCallback _onResponse,
                                        ErrorCallback _onError, int _requestId, const char* _tag)
{
    submitHttpTaskWithoutBody(net::AsyncHttpRequest::head(_url, _timeout), _queue, _url, _headers, _timeout,
                              std::move(_onResponse), std::move(_onError), _requestId, _tag);
}

void CloudNetworkAccessProxyAsync::post(net::HttpTaskQueue& _queue, const std::string& _url,
                                        const HeaderLines& _headers, const std::string& _body, int _timeout,
                                        ResponseCallback _onResponse, ErrorCallback _onError, int _requestId,
                                        const char* _tag)
{
    submitHttpTaskWithBody(net::AsyncHttpRequest::post(_url, _timeout), _queue, _url, _headers, _body, _timeout,
                           std::move(_onResponse), std::move(_onError), _requestId, _tag);
}

void CloudNetworkAccessProxyAsync::put(net::HttpTaskQueue& _queue, const std::string& _url,
                                       const HeaderLines& _headers, const std::string& _body, int _timeout,
                                       ResponseCallback _onResponse, ErrorCallback _onError, int _requestId,
                                       const char* _tag)
{
    submitHttpTaskWithBody(net::AsyncHttpRequest::put(_url, _timeout), _queue, _url, _headers, _body, _timeout,
                           std::move(_onResponse), std::move(_onError), _requestId, _tag);
}

void CloudNetworkAccessProxyAsync::submitHttpTaskWithBody(net::AsyncHttpRequest _request,
                                                          net::HttpTaskQueue& _queue, const std::string& _url,
                                                          const HeaderLines& _headers, const std::string& _body,
                                                          int _timeout, ResponseCallback _onResponse,
                                                          ErrorCallback _onError, int _requestId, const char* _tag)
{
    // Passes the length explicitly, so bodies with zero bytes in them, such as protocol-buffer or
    // gzip data, are handed over whole.
    _request.appendBody(_body.data(), _body.size());
    submitHttpTaskWithoutBody(std::move(_request), _queue, _url, _headers, _timeout, std::move(_onResponse),
                              std::move(_onError), _requestId, _tag);
}

// The URL and timeout parameters are unnamed because nothing here reads them: what counts is what
// _request was created with.
void CloudNetworkAccessProxyAsync::submitHttpTaskWithoutBody(net::AsyncHttpRequest _request,
                                                             net::HttpTaskQueue& _queue, const std::string&,
                                                             const HeaderLines& _headers, int, ResponseCallback
                                                             _onResponse, ErrorCallback _onError, int _requestId,
                                                             const char* _tag)
{
    for (const std::string& line : _headers)
        _request.addHeaderLine(line);
    // Copied into a string because the callbacks outlive this call and the caller's pointer may
    // not. Null becomes an empty tag, as a std::string must not be built from a null pointer.
    const std::string tag = _tag != nullptr ? _tag : "";
    // The status is not judged here: a 401 or 500 that arrives as a response is handed on just
    // like a 200, and _onResponse has to look at statusCode.
    _request.setResponseCallback([_onResponse, _requestId, tag](const net::HttpResponse& _response) {
        // Only the log text is redacted; the callback below gets the response unchanged. For
        // request 7 with status 200 the line reads "HTTP Response (request ID: 7): 200 " followed
        // by the redacted body.
        logWithTag(tag, __FILE__, __func__, __LINE__, "HTTP Response (request ID: %d): %d %s\n", _requestId,
                   _response.statusCode, redactForLog(_response.body).c_str());
        if (_onResponse)
            _onResponse(_response);
    });
    // Takes the place of the response callback when the task ends in an HttpError. An empty
    // _onError is allowed, and then the log line is the only trace of the failure.
    _request.setErrorCallback([_onError, _requestId, tag](const net::HttpError& _error) {
        logWithTag(tag, __FILE__, __func__, __LINE__, "HTTP Error (request ID: %d): %d %s\n", _requestId,
                   _error.code, _error.message.c_str());
        if (_onError)
            _onError(_error);
    });
    // Has to come last: once submitted, the task can complete on the queue's thread, so headers,
    // body and both callbacks must be in place by then.
    _request.submit(_queue);
}

} // namespace zcs::core
