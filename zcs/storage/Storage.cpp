/*
 * Stores and reads a player's values over HTTP, using cached hashes to detect changes made
 * elsewhere. A store sends the hash last seen for the key; if the server reports a conflict and
 * the caller gave a resolver, the server's value is read, the resolver picks the result and that
 * is stored with force. Successful reads and stores update the cached hash, which the next store
 * sends. Storage only forwards to Impl, whose HTTP handlers post results to the host thread.
 */
#include "zcs/storage/Storage.h"

#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Body.h"
#include "zcs/core/Exception.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/Log.h"
#include "zcs/storage/HashCache.h"
#include "zcs/storage/StorageWire.h"

#include <optional>

namespace zcs {

namespace {

const char* const kTag = "Storage";

} // namespace

// Does the work behind Storage. Its request handlers capture a raw this, so the object must
// outlive them.
class Storage::Impl : public core::AsyncServiceBase {
public:
    Impl(const std::shared_ptr<IdentitySessionBase>& _identity, KeyFormat _format)
        : AsyncServiceBase(kTag), m_identity(_identity), m_format(_format)
    {
    }

    ~Impl() override
    {
        // Both steps belong in this destructor because the handlers use m_identity and m_format,
        // which are destroyed once its body ends. Callbacks are cut off first, then the worker is
        // stopped.
        disconnectCallbacks();
        stopWorker();
    }

    void set(const std::string& _key, const std::string& _value, SetSuccess _onSuccess, ErrorCallback _onError,
             Resolver _resolver, UploadMode _mode)
    {
        // An empty value is refused as well as an empty key. The error is posted and not called
        // directly, so it does not reach the caller from inside set.
        if (_key.empty() || _value.empty()) {
            postError(_onError, _key, BadRequest);
            return;
        }
        // Runs on the host thread: a conflict is resolved when the caller can.
        ErrorCallback onStoreError = [this, _key, _value, _onSuccess, _onError, _resolver,
                                      _mode](const std::string&, ErrorCode _code) {
            // Without a resolver a conflict is reported to the caller like other errors, and
            // nothing is overwritten.
            if (_code == Conflict && _resolver)
                resolveConflict(_key, _value, _onSuccess, _onError, _resolver, _mode);
            else if (_onError)
                _onError(_key, _code);
        };
        // The first attempt is never forced, so that the server can compare hashes.
        sendKeyValue(_key, _value, false, _mode, _onSuccess, onStoreError);
    }

    void get(const std::string& _key, GetSuccess _onSuccess, ErrorCallback _onError)
    {
        if (_key.empty()) {
            postError(_onError, _key, BadRequest);
            return;
        }
        // The name is fixed before the request and captured, so the hash goes to the file of the
        // player who asked.
        const std::optional<std::string> cacheName = storage::hashCacheName(m_identity->getPlayerId());
        if (!cacheName) {
            postError(_onError, _key, OtherError);
            return;
        }
        // The server and the cache use this form of the key, while the callbacks receive the key
        // as the caller wrote it.
        const std::string stored = storage::storedKey(_key, m_format);
        ServiceRequest request("storage", "1.0", "state", false);
        request.addParameter({"key", stored});
        ZCS_LOG(kTag, "Performing state request");
        httpGet(
            m_identity, request,
            [this, _key, stored, cacheName, _onSuccess, _onError](const net::HttpResponse& _response) {
                if (_response.statusCode != 200) {
                    postError(_onError, _key, storage::errorOfCode(_response.statusCode));
                    return;
                }
                try {
                    const util::JSON element = storage::readStateAnswer(_response.body);
                    // The hash is saved before the value is decoded and even without a success
                    // callback. During a conflict this also means the forced store that follows
                    // sends the server's current hash.
                    storage::saveHash(*cacheName, stored, element.getString("hash"));
                    if (!_onSuccess)
                        return;
                    const std::string value =
                        storage::decodeValue(element.getString("value"), storage::encodingOf(element));
                    postCallback([_onSuccess, _key, value] { _onSuccess(_key, value); });
                } catch (const Exception& error) {
                    ZCS_LOG(kTag, "Unreadable state answer: %s", error.what());
                    postError(_onError, _key, storage::errorOfCode(error.getCode()));
                }
            },
            [this, _key, _onError](const net::HttpError&) {
                ZCS_LOG(kTag, "State request failure callback");
                postError(_onError, _key, ConnectionFailed);
            });
    }

private:
    // Without an error callback the failure is dropped silently.
    void postError(const ErrorCallback& _onError, const std::string& _key, ErrorCode _code)
    {
        if (_onError)
            postCallback([_onError, _key, _code] { _onError(_key, _code); });
    }

    // Stores the value under the key's cached hash; the callbacks run on the host thread.
    void sendKeyValue(const std::string& _key, const std::string& _value, bool _force, UploadMode _mode,
                      const SetSuccess& _onSuccess, const ErrorCallback& _onError)
    {
        const std::optional<std::string> cacheName = storage::hashCacheName(m_identity->getPlayerId());
        if (!cacheName) {
            postError(_onError, _key, OtherError);
            return;
        }
        const std::string stored = storage::storedKey(_key, m_format);
        // With no cached hash the "hash" field is sent empty. The flag travels as the text "true"
        // or "false", since form fields are texts.
        const core::ParameterList form = {{"key", stored},
                                          {"value", storage::encodeValue(_value, _mode)},
                                          {"encoding", storage::encodingName(_mode)},
                                          {"hash", storage::loadHash(*cacheName, stored)},
                                          {"force", _force ? "true" : "false"}};
        ServiceRequest request("storage", "1.0", "state", false);
        request.setBody(FormDataBody(form));
        ZCS_LOG(kTag, "Sending KeyValue pair");
        httpPost(
            m_identity, request,
            [this, _key, stored, cacheName, _onSuccess, _onError](const net::HttpResponse& _response) {
                if (_response.statusCode != 200) {
                    postError(_onError, _key, storage::errorOfCode(_response.statusCode));
                    return;
                }
                try {
                    // If the answer cannot be read, the exception comes before saveHash runs and
                    // the old hash stays cached. The caller then gets an error even though the
                    // server answered 200.
                    storage::saveHash(*cacheName, stored, storage::readStoreAnswer(_response.body));
                } catch (const Exception& error) {
                    ZCS_LOG(kTag, "Unreadable store answer: %s", error.what());
                    postError(_onError, _key, storage::errorOfCode(error.getCode()));
                    return;
                }
                if (_onSuccess)
                    postCallback([_onSuccess, _key] { _onSuccess(_key); });
            },
            [this, _key, _onError](const net::HttpError&) {
                ZCS_LOG(kTag, "sendKeyValue failure callback");
                postError(_onError, _key, ConnectionFailed);
            });
    }

    // After a 409: the server's value (or its absence) and the resolver decide what
    // is stored with force; a second conflict is reported, not resolved again.
    void resolveConflict(const std::string& _key, const std::string& _local, const SetSuccess& _onSuccess,
                         const ErrorCallback& _onError, const Resolver& _resolver, UploadMode _mode)
    {
        get(
            _key,
            [this, _local, _onSuccess, _onError, _resolver, _mode](const std::string& _readKey,
                                                                  const std::string& _server) {
                // get posts its success callback, so the resolver runs on the host thread and may
                // use the caller's state there.
                const std::string resolved = _resolver(_readKey, _local, _server);
                ZCS_LOG(kTag, "Forcing update of key with resolved value");
                sendKeyValue(_readKey, resolved, true, _mode, _onSuccess, _onError);
            },
            [this, _local, _onSuccess, _onError, _resolver, _mode](const std::string& _readKey, ErrorCode _code) {
                // Only NotFound is a state the resolver can settle; other read errors end the
                // attempt and go to the caller.
                if (_code != NotFound) {
                    if (_onError)
                        _onError(_readKey, _code);
                    return;
                }
                ZCS_LOG(kTag, "The key was deleted on the server, prompting the developer for resolution");
                // The empty third argument stands for the value missing on the server.
                const std::string resolved = _resolver(_readKey, _local, "");
                if (!resolved.empty()) {
                    ZCS_LOG(kTag, "Resetting the key on the server with resolved value");
                    sendKeyValue(_readKey, resolved, true, _mode, _onSuccess, _onError);
                    return;
                }
                ZCS_LOG(kTag, "Resolved value is empty, deleting local key");
                // The resolver has accepted the deletion, so the hash of the vanished value is
                // dropped too; otherwise the next set would send it again. No request is made, yet
                // success is reported.
                if (const std::optional<std::string> cacheName = storage::hashCacheName(m_identity->getPlayerId()))
                    storage::deleteLocalKey(*cacheName, storage::storedKey(_readKey, m_format));
                if (_onSuccess)
                    postCallback([_onSuccess, _readKey] { _onSuccess(_readKey); });
            });
    }

    // Shared ownership keeps the identity alive for as long as requests may use it.
    std::shared_ptr<IdentitySessionBase> m_identity;
    KeyFormat m_format;
};

Storage::Storage(const std::shared_ptr<IdentitySessionBase>& _identity, KeyFormat _format)
{
    // Checked once here because Impl uses the identity without testing it.
    if (!_identity)
        throw Exception("Storage: Identity is null.");
    m_impl = std::make_unique<Impl>(_identity, _format);
}

// Defaulted in this file, where Impl is a complete type, as deleting it through the unique pointer
// requires.
Storage::~Storage() = default;

void Storage::set(const std::string& _key, const std::string& _value, SetSuccess _onSuccess, ErrorCallback _onError,
                  Resolver _resolver, UploadMode _mode)
{
    m_impl->set(_key, _value, std::move(_onSuccess), std::move(_onError), std::move(_resolver), _mode);
}

void Storage::get(const std::string& _key, GetSuccess _onSuccess, ErrorCallback _onError)
{
    m_impl->get(_key, std::move(_onSuccess), std::move(_onError));
}

} // namespace zcs
