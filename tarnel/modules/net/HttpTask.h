#pragma once
#include "tarnel/modules/lang/Mutex.h"
#include "tarnel/modules/lang/Object.h"
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/net/HttpResponse.h"
#include "tarnel/modules/net/UrlDataTask.h"
#include "tarnel/modules/net/UrlRequest.h"

#include <cstdint>
#include <functional>

namespace net {

// One request from its description to its delivered result: the callbacks, the
// transfer once started and the reply as it arrives.
class HttpTaskImpl : public lang::Object {
public:
    using HeadCallback = std::function<void(const HttpResponse&)>;
    using DataCallback = std::function<void(const char*, std::size_t)>;
    using ResponseCallback = std::function<void(const HttpResponse&)>;
    using ErrorCallback = std::function<void(const HttpError&)>;

    // The longest body kept in memory unless the caller sets another.
    static constexpr std::size_t kDefaultBodyLimit = std::size_t(16) << 20;

    explicit HttpTaskImpl(UrlRequest _request) : m_request(std::move(_request)) {}

    // Takes the head of the reply from the transfer and hands it to the head callback.
    void onResponse(const UrlResponse& _response);
    // To the data callback when there is one, else onto the body; false (and the
    // reason in m_failure) when the body would pass m_bodyLimit.
    bool onData(const char* _bytes, std::size_t _length);

    UrlRequest m_request;
    lang::Ptr<UrlDataTask> m_dataTask;
    HttpResponse m_response;
    std::size_t m_bodyLimit = kDefaultBodyLimit;
    std::string m_failure; // why the transfer was stopped, when it was
    lang::Mutex m_mutex; // guards the callbacks and m_failure
    HeadCallback m_headCallback;
    DataCallback m_dataCallback;
    ResponseCallback m_responseCallback;
    ErrorCallback m_errorCallback;
};

// A started request. Dropping it changes nothing: the queue keeps the task until
// its callbacks have run.
class HttpTask {
public:
    HttpTask(lang::Ptr<HttpTaskImpl> _impl, uint64_t _id) : m_impl(std::move(_impl)), m_id(_id) {}

    uint64_t getId() const { return m_id; }

    // The next id of the process, starting at 1.
    static uint64_t nextId();

private:
    lang::Ptr<HttpTaskImpl> m_impl;
    uint64_t m_id;
};

} // namespace net
