#pragma once
#include "tarnel/modules/lang/Ptr.h"
#include "tarnel/modules/lang/Thread.h"
#include "tarnel/modules/lang/event/Event.h"
#include "tarnel/modules/lang/event/Link.h"
#include "tarnel/modules/net/HttpTaskQueue.h"
#include "zcs/core/NetworkAccessProxyAsync.h"
#include "zcs/core/Request.h"
#include "zcs/core/ServiceRequest.h"

#include <functional>
#include <memory>
#include <string>

namespace zcs {
class IdentitySessionBase;
}

namespace zcs::core {

// Base of every cloud service. Each service owns a worker thread, named after
// it, that drains its HTTP task queue: the callbacks of its requests run there,
// so a service guards its own state. Results go to the host's thread with
// postCallback, delivered inside the host's update hook. Build and destroy a
// service on the host's thread; once destruction begins, nothing it posted runs.
class AsyncServiceBase {
public:
    enum HttpMethod : int { DELETE = 0, GET = 1, POST = 2, PUT = 3 };

    explicit AsyncServiceBase(const std::string& _name);
    virtual ~AsyncServiceBase();
    AsyncServiceBase(const AsyncServiceBase&) = delete;
    AsyncServiceBase& operator=(const AsyncServiceBase&) = delete;

    // Runs the function on the host's thread during the next host update.
    void postCallback(const std::function<void()>& _function);
    // The same once the delay in seconds has run out.
    void postCallbackDelayed(const std::function<void()>& _function, float _delay);
    // Functions still queued through postCallback will not run.
    void disconnectCallbacks();
    // Stops the task queue (what it already holds is delivered) and joins the worker.
    void stopWorker();

    // Sends under the identity with the client operation of the method; a method
    // outside 0-3 sends nothing. A failure while preparing (both tokens empty)
    // reaches the error callback, when set, on the host's thread as {500, message}.
    void invokeAsyncHttpMethod(int _method, const std::weak_ptr<IdentitySessionBase>& _session,
                               const ServiceRequest& _request, net::HttpTaskQueue& _queue,
                               ResponseCallback _onResponse, ErrorCallback _onError, bool _silent);
    void httpDelete(const std::shared_ptr<IdentitySessionBase>& _session, const ServiceRequest& _request,
                    ResponseCallback _onResponse, ErrorCallback _onError, bool _silent = false);
    void httpGet(const std::shared_ptr<IdentitySessionBase>& _session, const ServiceRequest& _request,
                 ResponseCallback _onResponse, ErrorCallback _onError, bool _silent = false);
    void httpPost(const std::shared_ptr<IdentitySessionBase>& _session, const ServiceRequest& _request,
                  ResponseCallback _onResponse, ErrorCallback _onError, bool _silent = false);
    void httpPut(const std::shared_ptr<IdentitySessionBase>& _session, const ServiceRequest& _request,
                 ResponseCallback _onResponse, ErrorCallback _onError, bool _silent = false);

    // Plain requests without identity, for targets that are no service URL or
    // where no identity exists yet.
    void httpGet(const Request& _request, ResponseCallback _onResponse, ErrorCallback _onError, bool _silent = false);
    void httpPost(const Request& _request, ResponseCallback _onResponse, ErrorCallback _onError,
                  bool _silent = false);
    void httpHead(const Request& _request, ResponseCallback _onResponse, ErrorCallback _onError,
                  bool _silent = false);

    const std::string& getName() const { return name; }

    // The queue whose completions the worker runs; helpers that send plain
    // platform requests for the service (the content cache) submit to it.
    net::HttpTaskQueue& getTaskQueue() { return taskQueue; }

private:
    // Runs the send; a zcs::Exception becomes an error callback on the host thread.
    void guarded(const std::function<void()>& _send, const ErrorCallback& _onError);

    lang::event::Event<void(const std::function<void()>&)> callbackEvent;
    lang::Ptr<lang::event::Link> callbackLink;
    net::HttpTaskQueue taskQueue;
    lang::Ptr<lang::Thread> worker;
    std::string name;
};

} // namespace zcs::core
