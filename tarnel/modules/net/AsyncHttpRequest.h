#pragma once
#include "tarnel/modules/net/HttpResponse.h"
#include "tarnel/modules/net/HttpTask.h"
#include "tarnel/modules/net/UrlRequest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace net {

class HttpTaskQueue;

// An HTTP request being described: method, URL, time-out, header fields, body and
// callbacks. submit hands it to a queue, which runs the callbacks on its own
// thread; the request is empty afterwards. Building a request never throws.
class AsyncHttpRequest {
public:
    enum Method : int { GET = 0, HEAD = 1, POST = 2, PUT = 3, DELETE = 4 };

    static AsyncHttpRequest get(const std::string& _url, int64_t _timeoutMillis);
    static AsyncHttpRequest head(const std::string& _url, int64_t _timeoutMillis);
    static AsyncHttpRequest post(const std::string& _url, int64_t _timeoutMillis);
    static AsyncHttpRequest put(const std::string& _url, int64_t _timeoutMillis);
    static AsyncHttpRequest del(const std::string& _url, int64_t _timeoutMillis);

    AsyncHttpRequest(Method _method, const std::string& _url, int64_t _timeoutMillis);
    AsyncHttpRequest(AsyncHttpRequest&&) noexcept;
    AsyncHttpRequest& operator=(AsyncHttpRequest&&) noexcept;
    ~AsyncHttpRequest();

    // Replaces an earlier value of the same field.
    void setHeader(std::string_view _name, std::string_view _value);
    // "Name:value": the name ends at the first colon and the value is the rest as
    // it stands, a leading space included. A line without a colon is a name with
    // an empty value.
    void addHeaderLine(std::string_view _line);
    void appendBody(const void* _bytes, std::size_t _length);

    // Runs on the transfer's thread once the status and header lines of the final
    // reply are in, before its first data; the response holds no body yet.
    void setHeadCallback(HttpTaskImpl::HeadCallback _callback);
    // Runs on the transfer's thread for each block of the body as it arrives.
    void setDataCallback(HttpTaskImpl::DataCallback _callback);
    void setResponseCallback(HttpTaskImpl::ResponseCallback _callback);
    void setErrorCallback(HttpTaskImpl::ErrorCallback _callback);
    // The longest body the response may carry (HttpTaskImpl::kDefaultBodyLimit
    // unless set); a longer one fails the request with DataLengthExceedsMaximum.
    // A data callback takes the bytes without this limit.
    void setBodyLimit(std::size_t _bytes);
    // Off: the transfer neither sends nor keeps the shared cookies (on by default).
    void setShareCookies(bool _share);

    HttpTask submit(HttpTaskQueue& _queue);

    Method getMethod() const { return m_method; }
    // The request as it will be sent; only valid before submit.
    const UrlRequest& getUrlRequest() const;

private:
    Method m_method;
    std::unique_ptr<HttpTaskImpl> m_impl;
};

} // namespace net
