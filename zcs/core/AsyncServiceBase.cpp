/*
 * Splits the life of a request over two threads: the worker started in the constructor runs the
 * task queue and the request callbacks in it, while functions given to postCallback travel through
 * the default event processor to the host's thread. Each http method sends through guarded, which
 * turns a zcs::Exception thrown during the send into a posted error callback. Teardown cuts the
 * event link and then stops the worker.
 */
#include "zcs/core/AsyncServiceBase.h"

#include "tarnel/modules/lang/event/EventProcessor.h"
#include "zcs/core/AsyncHttpClient.h"
#include "zcs/core/Exception.h"

namespace zcs::core {

AsyncServiceBase::AsyncServiceBase(const std::string& _name)
    : worker(new lang::Thread(
          [this, threadName = _name] {
              // Uses threadName, a copy, because name is declared after worker and is not yet
              // constructed when the thread is created; taskQueue is declared before worker and
              // already exists.
              if (!threadName.empty())
                  lang::setCurrentThreadName(threadName.c_str());
              taskQueue.run();
          },
          true)),
      name(_name)
{
    // The listener calls what was posted without testing it, so an empty std::function would throw
    // std::bad_function_call on the host's thread.
    callbackLink = lang::event::EventProcessor::getDefault().doListen(
        callbackEvent, [](const std::function<void()>& _function) { _function(); });
}

AsyncServiceBase::~AsyncServiceBase()
{
    // The link goes first: while the worker stops it still delivers what the queue holds, and
    // functions posted by those callbacks then find no listener.
    disconnectCallbacks();
    stopWorker();
}

void AsyncServiceBase::postCallback(const std::function<void()>& _function)
{
    postCallbackDelayed(_function, 0.0f);
}

void AsyncServiceBase::postCallbackDelayed(const std::function<void()>& _function, float _delay)
{
    lang::event::EventProcessor::getDefault().enqueue(0, _delay, callbackEvent, _function);
}

void AsyncServiceBase::disconnectCallbacks()
{
    // The link is made only in the constructor, so this is final: later posts, error reports from
    // guarded included, do not run either.
    callbackLink = nullptr;
}

void AsyncServiceBase::stopWorker()
{
    // A repeated call ends here, so a derived class can stop the worker in its own destructor,
    // while its members still exist, before the base destructor calls this again.
    if (!worker)
        return;
    // Dropping the pointer joins the thread, so run() has to be told to end first.
    taskQueue.stop();
    worker = nullptr;
}

void AsyncServiceBase::guarded(const std::function<void()>& _send, const ErrorCallback& _onError)
{
    try {
        _send();
    } catch (const Exception& exception) {
        if (!_onError)
            return;
        // Held by value, since the exception is gone when the host runs the function. With both
        // tokens empty the callback gets code 500 and "AsyncHttpClient: access and refresh tokens
        // are empty".
        const net::HttpError error{500, exception.what()};
        postCallback([_onError, error] { _onError(error); });
    }
}

void AsyncServiceBase::invokeAsyncHttpMethod(int _method, const std::weak_ptr<IdentitySessionBase>& _session,
                                             const ServiceRequest& _request, net::HttpTaskQueue& _queue,
                                             ResponseCallback _onResponse, ErrorCallback _onError, bool _silent)
{
    AsyncHttpClient& client = AsyncHttpClient::getInstance();
    const char* tag = name.c_str();
    // The lambda runs before guarded returns, so capturing by reference is enough. The callbacks
    // are copied into the client, not moved, because guarded still needs _onError if the call
    // throws.
    guarded(
        [&] {
            switch (_method) {
            case DELETE:
                client.del(_session, _request, _queue, _onResponse, _onError, _silent, tag);
                break;
            case GET:
                client.get(_session, _request, _queue, _onResponse, _onError, _silent, tag);
                break;
            case POST:
                client.post(_session, _request, _queue, _onResponse, _onError, _silent, tag);
                break;
            case PUT:
                client.put(_session, _request, _queue, _onResponse, _onError, _silent, tag);
                break;
            default:
                break; // no such method: nothing is sent
            }
        },
        _onError);
}

void AsyncServiceBase::httpDelete(const std::shared_ptr<IdentitySessionBase>& _session,
                                  const ServiceRequest& _request, ResponseCallback _onResponse,
                                  ErrorCallback _onError, bool _silent)
{
    invokeAsyncHttpMethod(DELETE, _session, _request, taskQueue, std::move(_onResponse), std::move(_onError),
                          _silent);
}

void AsyncServiceBase::httpGet(const std::shared_ptr<IdentitySessionBase>& _session, const ServiceRequest& _request,
                               ResponseCallback _onResponse, ErrorCallback _onError, bool _silent)
{
    invokeAsyncHttpMethod(GET, _session, _request, taskQueue, std::move(_onResponse), std::move(_onError), _silent);
}

void AsyncServiceBase::httpPost(const std::shared_ptr<IdentitySessionBase>& _session,
                                const ServiceRequest& _request, ResponseCallback _onResponse, ErrorCallback _onError,
                                bool _silent)
{
    invokeAsyncHttpMethod(POST, _session, _request, taskQueue, std::move(_onResponse), std::move(_onError), _silent);
}

void AsyncServiceBase::httpPut(const std::shared_ptr<IdentitySessionBase>& _session, const ServiceRequest& _request,
                               ResponseCallback _onResponse, ErrorCallback _onError, bool _silent)
{
    invokeAsyncHttpMethod(PUT, _session, _request, taskQueue, std::move(_onResponse), std::move(_onError), _silent);
}

void AsyncServiceBase::httpGet(const Request& _request, ResponseCallback _onResponse, ErrorCallback _onError,
                               bool _silent)
{
    guarded([&] { AsyncHttpClient::getInstance().get(_request, taskQueue, _onResponse, _onError, _silent, name.c_str()); },
            _onError);
}

void AsyncServiceBase::httpPost(const Request& _request, ResponseCallback _onResponse, ErrorCallback _onError,
                                bool _silent)
{
    guarded([&] { AsyncHttpClient::getInstance().post(_request, taskQueue, _onResponse, _onError, _silent, name.c_str()); },
            _onError);
}

void AsyncServiceBase::httpHead(const Request& _request, ResponseCallback _onResponse, ErrorCallback _onError,
                                bool _silent)
{
    // HttpMethod has no value for HEAD, so it exists only in this plain form.
    guarded([&] { AsyncHttpClient::getInstance().head(_request, taskQueue, _onResponse, _onError, _silent, name.c_str()); },
            _onError);
}

} // namespace zcs::core
