/*
 * Turns operations on an actor's messages into HTTP requests and reports their outcome through
 * posted callbacks. Each operation supplies a Builder for its request and a handler for a 2xx
 * answer, and perform runs the two. A 410 answer goes to moved, which stores the actor's new node
 * and schedules perform again, so the rebuilt request carries the new header. Answers are read on
 * the worker thread, and the caller's callbacks are handed over with postCallback.
 */
#include "zcs/messaging/Messaging.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Body.h"
#include "zcs/core/Exception.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/messaging/MessagingJsonParser.h"
#include "zcs/messaging/NodeCache.h"

#include <optional>

namespace zcs {

namespace {

const char* const kTag = "Messaging";
const char* const kVersion = "1.0";
// One operation sends its first request and at most this many after moves.
const int kMaxMoves = 9;
const float kMoveRetrySeconds = 1.0f;

// Maps the statuses outside 2xx. A 410 gets here only once the moves are used up, and becomes
// OTHER_ERROR.
Messaging::ErrorCode statusError(int _status)
{
    if (_status == 400)
        return Messaging::INVALID_REQUEST;
    return _status == 403 ? Messaging::FORBIDDEN : Messaging::OTHER_ERROR;
}

// The text "node" of a 410 answer; nothing when the body has none.
std::optional<std::string> movedNode(const std::string& _body)
{
    // A body that is not JSON counts the same as one without a node. The text is copied out before
    // root goes.
    try {
        const util::JSON root = util::JSON::parse(_body);
        if (const std::string* node = root.findString("node"))
            return *node;
    } catch (const util::JSON::JSONException&) {
    }
    return std::nullopt;
}

} // namespace

class Messaging::Impl : public core::AsyncServiceBase {
public:
    Impl(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _serviceName)
        : AsyncServiceBase(kTag), m_serviceName(_serviceName), m_identity(_identity)
    {
    }

    // Stops the worker before the members go: a handler still running uses them.
    ~Impl() override
    {
        // Done in this destructor and not left to the base class, because the members here are
        // destroyed before the base part is.
        disconnectCallbacks();
        stopWorker();
    }

    void tell(const ActorHandle& _actor, Message* _message, TellCallback _onSuccess, ErrorCallback _onError)
    {
        // Bad arguments are reported with postError like other failures, and no request is made.
        if (_message == nullptr || _actor.getType().empty()) {
            postError(_onError, INVALID_REQUEST);
            return;
        }
        // The content is copied now, so each attempt sends the same text whatever happens to the
        // message meanwhile.
        auto builder = std::make_shared<const Builder>([this, content = _message->getContent()](const ActorHandle& _to) {
            ServiceRequest request = makeRequest(_to, _to.messagePath());
            request.setBody(PlainBody(content));
            return request;
        });
        perform(0, builder, POST, _actor,
                [this, _message, _onSuccess, _onError](const net::HttpResponse& _response) {
                    // Only 202 counts as sent; another 2xx, such as 200, is an error here.
                    if (_response.statusCode != 202) {
                        postError(_onError, OTHER_ERROR);
                        return;
                    }
                    // Written on the worker thread, before the success callback is posted. If the
                    // id does not read, the exception ends in answer as OTHER_ERROR, even though
                    // the backend replied 202.
                    _message->setId(messaging::parseSentMessageId(_response.body));
                    if (_onSuccess)
                        postCallback([_message, _onSuccess] { _onSuccess(*_message); });
                },
                _onError);
    }

    void fetch(const ActorHandle& _actor, const std::string& _node, FetchDirection _direction, uint32_t _count,
               FetchCallback _onSuccess, ErrorCallback _onError)
    {
        if (_actor.getType().empty()) {
            postError(_onError, INVALID_REQUEST);
            return;
        }
        // The node becomes the last part of the path: "unread" gives messagePath() plus "/unread",
        // and a cursor is added the same way. An empty node asks for the message path itself.
        auto builder = std::make_shared<const Builder>([this, _node, _direction, _count](const ActorHandle& _of) {
            ServiceRequest request = makeRequest(_of, _of.messagePath() + (_node.empty() ? "" : "/" + _node));
            // A count of 0 sends no "amount", which leaves the number to the backend. FORWARD
            // likewise adds no parameter.
            if (_count != 0)
                request.addParameter({"amount", std::to_string(_count)});
            if (_direction == BACKWARDS)
                request.addParameter({"backwards", "true"});
            return request;
        });
        perform(0, builder, GET, _actor,
                [this, _onSuccess, _onError](const net::HttpResponse& _response) {
                    std::vector<Message> messages;
                    // A 204 is a success with an empty list, 205 becomes RESET_CONTENT, and the
                    // remaining 2xx statuses are errors.
                    if (_response.statusCode == 200)
                        messages = messaging::parseMessageList(_response.body);
                    else if (_response.statusCode != 204) {
                        postError(_onError, _response.statusCode == 205 ? RESET_CONTENT : OTHER_ERROR);
                        return;
                    }
                    if (_onSuccess)
                        postCallback([_onSuccess, messages] { _onSuccess(messages); });
                },
                _onError);
    }

    void deleteMessage(const ActorHandle& _actor, const std::string& _messageId, SuccessCallback _onSuccess,
                       ErrorCallback _onError)
    {
        if (_actor.getType().empty() || _messageId.empty()) {
            postError(_onError, INVALID_REQUEST);
            return;
        }
        // Uses the same path as a fetch without a node; the message is named by the "id"
        // parameter.
        auto builder = std::make_shared<const Builder>([this, _messageId](const ActorHandle& _of) {
            ServiceRequest request = makeRequest(_of, _of.messagePath());
            request.addParameter({"id", _messageId});
            return request;
        });
        perform(0, builder, DELETE, _actor,
                [this, _onSuccess, _onError](const net::HttpResponse& _response) {
                    if (_response.statusCode != 200)
                        postError(_onError, OTHER_ERROR);
                    else if (_onSuccess)
                        postCallback(_onSuccess);
                },
                _onError);
    }

private:
    // Builds the request of an attempt: the node header is read anew each time.
    using Builder = std::function<ServiceRequest(const ActorHandle&)>;
    // Reads a 2xx answer on the worker thread; a zcs::Exception it throws is the
    // answer not reading.
    using AnswerHandler = std::function<void(const net::HttpResponse&)>;

    ServiceRequest makeRequest(const ActorHandle& _actor, const std::string& _path)
    {
        ServiceRequest request(m_serviceName, kVersion, _path, false);
        // Looked up at each attempt, so a node that moved has just stored is used by the retry.
        request.addHeader(m_nodes.headerLine(m_identity->getPlayerId(), _actor.nodeKey()));
        return request;
    }

    void postError(const ErrorCallback& _onError, ErrorCode _code)
    {
        // Without an error callback the failure is dropped silently.
        if (_onError)
            postCallback([_onError, _code] { _onError(_code); });
    }

    // Sends one attempt, the first being number 0. Its answer lambda holds copies of all the
    // arguments, so moved can start the same operation again after this call has returned. A
    // network failure is reported at once and not retried.
    void perform(int _attempt, const std::shared_ptr<const Builder>& _builder, HttpMethod _method,
                 const ActorHandle& _actor, const AnswerHandler& _handler, const ErrorCallback& _onError)
    {
        invokeAsyncHttpMethod(
            _method, m_identity, (*_builder)(_actor), getTaskQueue(),
            [this, _attempt, _builder, _method, _actor, _handler, _onError](const net::HttpResponse& _response) {
                // A 410 at attempts 0 to 8 leads to another try. At attempt 9, the tenth request,
                // it is reported as an error.
                if (_response.statusCode >= 200 && _response.statusCode <= 299)
                    answer(_response, _handler, _onError);
                else if (_response.statusCode == 410 && _attempt < kMaxMoves)
                    moved(_response, _attempt, _builder, _method, _actor, _handler, _onError);
                else
                    postError(_onError, statusError(_response.statusCode));
            },
            [this, _onError](const net::HttpError&) { postError(_onError, NETWORK_ERROR); }, false);
    }

    // An answer that does not read is reported, not thrown: nothing on the worker
    // thread would catch it.
    void answer(const net::HttpResponse& _response, const AnswerHandler& _handler, const ErrorCallback& _onError)
    {
        try {
            // The handlers parse before they post anything, so an unreadable answer gives one
            // error and no success beside it.
            _handler(_response);
        } catch (const Exception& error) {
            TARNEL_LOG(kTag, lang::log::Error, "Unreadable answer (status %d): %s", _response.statusCode,
                       error.what());
            postError(_onError, OTHER_ERROR);
        }
    }

    // Keeps the actor's new node and asks again a second later. A node that cannot
    // go into a header line counts as none.
    void moved(const net::HttpResponse& _response, int _attempt, const std::shared_ptr<const Builder>& _builder,
               HttpMethod _method, const ActorHandle& _actor, const AnswerHandler& _handler,
               const ErrorCallback& _onError)
    {
        const std::optional<std::string> node = movedNode(_response.body);
        // Without a new node a retry would only repeat the same request, so the operation ends
        // here.
        if (!node) {
            TARNEL_LOG(kTag, lang::log::Error, "Error! Failed to save actor url!");
            postError(_onError, INVALID_REQUEST);
            return;
        }
        // Checked before storing, because makeRequest builds its header line from m_nodes.
        if (!messaging::NodeCache::isSafeNode(*node)) {
            TARNEL_LOG(kTag, lang::log::Error, "Refused the node of actor %s: it holds a control character",
                       _actor.nodeKey().c_str());
            postError(_onError, INVALID_REQUEST);
            return;
        }
        // Must come before the retry is scheduled, as the builder reads the node from here. Later
        // operations of this player on the same actor look it up too.
        m_nodes.store(m_identity->getPlayerId(), _actor.nodeKey(), *node);
        // Everything is captured by value: the references belong to the answer being handled and
        // are gone when the delay ends.
        postCallbackDelayed([this, _attempt, _builder, _method, _actor, _handler,
                             _onError] { perform(_attempt + 1, _builder, _method, _actor, _handler, _onError); },
                            kMoveRetrySeconds);
    }

    std::string m_serviceName;
    std::shared_ptr<IdentitySessionBase> m_identity;
    messaging::NodeCache m_nodes;
};

Messaging::Messaging(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _serviceName)
{
    // Checked before Impl exists, since makeRequest uses the identity without a check of its own.
    if (!_identity)
        throw Exception("Messaging::Messaging: Invalid 'identity' argument.");
    if (_serviceName.empty())
        throw Exception("Messaging::Messaging: Invalid 'serviceName' argument.");
    m_impl = std::make_shared<Impl>(_identity, _serviceName);
}

Messaging::~Messaging() = default;

// The caller keeps ownership of the message and must keep it alive until a callback has run,
// because only the pointer is held meanwhile.
void Messaging::tell(const ActorHandle& _actor, Message* _message, TellCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->tell(_actor, _message, std::move(_onSuccess), std::move(_onError));
}

void Messaging::fetch(const ActorHandle& _actor, const std::string& _node, FetchDirection _direction,
                      uint32_t _count, FetchCallback _onSuccess, ErrorCallback _onError)
{
    m_impl->fetch(_actor, _node, _direction, _count, std::move(_onSuccess), std::move(_onError));
}

void Messaging::deleteMessage(const ActorHandle& _actor, const std::string& _messageId, SuccessCallback _onSuccess,
                              ErrorCallback _onError)
{
    // Arguments are checked in Impl, so an empty message id comes back through the error callback,
    // not as an exception.
    m_impl->deleteMessage(_actor, _messageId, std::move(_onSuccess), std::move(_onError));
}

} // namespace zcs
