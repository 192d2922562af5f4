#pragma once
#include "tarnel/modules/net/HttpResponse.h"
#include "tarnel/modules/net/HttpTaskQueue.h"

#include <functional>
#include <set>
#include <string>

namespace zcs::core {

using ResponseCallback = std::function<void(const net::HttpResponse&)>;
using ErrorCallback = std::function<void(const net::HttpError&)>;
// "Name: value" lines, unique and in byte order.
using HeaderLines = std::set<std::string>;

// Where the HTTP client hands a finished request: builds the platform request and
// starts it on the caller's task queue, whose thread later runs the callbacks.
class NetworkAccessProxyAsync {
public:
    virtual void del(net::HttpTaskQueue& _queue, const std::string& _url, const HeaderLines& _headers, int _timeout,
                     ResponseCallback _onResponse, ErrorCallback _onError, int _requestId, const char* _tag) = 0;
    virtual void get(net::HttpTaskQueue& _queue, const std::string& _url, const HeaderLines& _headers, int _timeout,
                     ResponseCallback _onResponse, ErrorCallback _onError, int _requestId, const char* _tag) = 0;
    virtual void post(net::HttpTaskQueue& _queue, const std::string& _url, const HeaderLines& _headers,
                      const std::string& _body, int _timeout, ResponseCallback _onResponse, ErrorCallback _onError,
                      int _requestId, const char* _tag) = 0;
    virtual void put(net::HttpTaskQueue& _queue, const std::string& _url, const HeaderLines& _headers,
                     const std::string& _body, int _timeout, ResponseCallback _onResponse, ErrorCallback _onError,
                     int _requestId, const char* _tag) = 0;
    virtual void head(net::HttpTaskQueue& _queue, const std::string& _url, const HeaderLines& _headers, int _timeout,
                      ResponseCallback _onResponse, ErrorCallback _onError, int _requestId, const char* _tag) = 0;
    virtual ~NetworkAccessProxyAsync() = default;
};

} // namespace zcs::core
