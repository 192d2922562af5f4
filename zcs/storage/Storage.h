#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zcs {

class IdentitySessionBase;

// Text values kept on the backend under keys of the signed-in player. Every stored
// value carries the server's hash; the client keeps, per player, the last hash it
// saw for each key in an encrypted cache file and sends it with every store, so the
// server can refuse (409) a store made over a value the client never saw. Callbacks
// run on the host thread; destroying the storage drops the ones still due.
class Storage {
public:
    // How a caller's key becomes the key sent and cached.
    enum KeyFormat : uint32_t {
        AsGiven = 0,      // unchanged
        PlayerScoped = 1, // "[my]/[client]/" + the escaped key
        Escaped = 2,      // the escaped key; so is every format above 2
    };
    // How a value travels; any value but SDKv1 travels as SDKv2.
    enum UploadMode : int32_t {
        SDKv1 = 1, // as it is
        SDKv2 = 2, // LZMA-packed, then base64url
    };
    enum ErrorCode : int32_t {
        BadRequest = 0,       // 400; also an empty key, or an empty value to set
        NotFound = 1,         // 404: the key is not on the server
        Conflict = 2,         // 409
        OtherError = 3,       // any other status or failure
        ConnectionFailed = 4, // no answer
        InvalidData = 5,      // an answer or a value that cannot be read or decoded
    };

    using SetSuccess = std::function<void(const std::string& _key)>;
    using GetSuccess = std::function<void(const std::string& _key, const std::string& _value)>;
    using ErrorCallback = std::function<void(const std::string& _key, ErrorCode _code)>;
    // The value to store after a conflict, from the value set and the server's
    // (empty when the key has gone from the server).
    using Resolver = std::function<std::string(const std::string& _key, const std::string& _local,
                                               const std::string& _server)>;

    // Throws zcs::Exception "Storage: Identity is null." for an empty identity.
    Storage(const std::shared_ptr<IdentitySessionBase>& _identity, KeyFormat _format);
    virtual ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Stores the value: onSuccess or onError (each may be empty) once, with the
    // caller's key. A 409 with a resolver reads the server's value, stores the
    // resolver's answer with force, and reports only how that ends; an empty
    // resolver answer for a key gone from the server forgets its cached hash and
    // succeeds.
    void set(const std::string& _key, const std::string& _value, SetSuccess _onSuccess, ErrorCallback _onError,
             Resolver _resolver, UploadMode _mode);
    // Reads and decodes the value; the server's hash is cached even when the value
    // does not decode.
    void get(const std::string& _key, GetSuccess _onSuccess, ErrorCallback _onError);

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
