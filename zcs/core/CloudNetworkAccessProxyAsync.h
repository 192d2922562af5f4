/*
 * Declares the proxy that carries out the client's requests with platform HTTP tasks. The five
 * overrides choose the verb, and the two submit methods do the shared work, the one with a body
 * finishing through the one without. The class adds no data members, so what belongs to a request
 * travels in its arguments and callbacks.
 */
#pragma once
#include "tarnel/modules/net/AsyncHttpRequest.h"
#include "zcs/core/NetworkAccessProxyAsync.h"

namespace zcs::core {

// The proxy over the platform library's HTTP tasks. Every request, silent or
// not, logs its "HTTP Response" or "HTTP Error" line before its callback runs.
class CloudNetworkAccessProxyAsync : public NetworkAccessProxyAsync {
public:
    // _requestId and _tag serve the log lines only; they are not sent with the request.
    void del(net::HttpTaskQueue& _queue, const std::string& _url, const HeaderLines& _headers, int _timeout,
             ResponseCallback _onResponse, ErrorCallback _onError, int _requestId, const char* _tag) override;
    void get(net::HttpTaskQueue& _queue, const std::string& _url, const HeaderLines& _headers, int _timeout,
             ResponseCallback _onResponse, ErrorCallback _onError, int _requestId, const char* _tag) override;
    void post(net::HttpTaskQueue& _queue, const std::string& _url, const HeaderLines& _headers,
              const std::string& _body, int _timeout, ResponseCallback _onResponse, ErrorCallback _onError,
              int _requestId, const char* _tag) override;
    void put(net::HttpTaskQueue& _queue, const std::string& _url, const HeaderLines& _headers,
             const std::string& _body, int _timeout, ResponseCallback _onResponse, ErrorCallback _onError,
             int _requestId, const char* _tag) override;
    void head(net::HttpTaskQueue& _queue, const std::string& _url, const HeaderLines& _headers, int _timeout,
              ResponseCallback _onResponse, ErrorCallback _onError, int _requestId, const char* _tag) override;

    // Takes the request by value and uses it up, so one request object serves one submission. _url
    // and _timeout have no effect here and must already be set in _request.
    void submitHttpTaskWithoutBody(net::AsyncHttpRequest _request, net::HttpTaskQueue& _queue,
                                   const std::string& _url, const HeaderLines& _headers, int _timeout,
                                   ResponseCallback _onResponse, ErrorCallback _onError, int _requestId,
                                   const char* _tag);
    // Appends _body and then continues as submitHttpTaskWithoutBody, so logging and callbacks
    // behave the same for both.
    void submitHttpTaskWithBody(net::AsyncHttpRequest _request, net::HttpTaskQueue& _queue, const std::string& _url,
                                const HeaderLines& _headers, const std::string& _body, int _timeout,
                                ResponseCallback _onResponse, ErrorCallback _onError, int _requestId,
                                const char* _tag);
};

} // namespace zcs::core
