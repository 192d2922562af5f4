#pragma once
#include "crosslane/Service.h"
#include "engine/Signals/Delegate.h"
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <string>

namespace Kelvane::Crosslane_Legacy::Hivelet {

// A read's key and value. The texts belong to the service and live only while
// the signal is emitted: a delegate that needs them later copies them.
struct StorageValueResult {
    const char* key;
    const char* value;
};

// A store's key, with the same lifetime.
struct StorageKeyResult {
    const char* key;
};

// A failed read or store: the key (same lifetime) and the cloud storage's error
// code (1: the key is not on the server).
struct StorageErrorResult {
    const char* key;
    int32_t errorCode;
};

// The backend key/value storage as a kit service: the game reads and stores values
// by key and learns the outcome through the four signals. Key formats and upload
// modes are the cloud storage's numbers, passed through. Valid between Initialise
// and Destroy.
class HiveletStorage : public Service {
    KELVANE_SERVICE(HiveletStorage, Service)

public:
    // Chooses the value to store after a conflict, from the key, the local value
    // and the server's.
    using ConflictResolver = Delegate<std::string, const std::string&, const std::string&, const std::string&>;

    virtual void Initialise() = 0;
    virtual void Destroy() = 0;
    // True when the read was started.
    virtual bool Get(int32_t _keyFormat, const std::string& _key) = 0;
    // True when the store was started.
    virtual bool Set(int32_t _keyFormat, const std::string& _key, const std::string& _value, int32_t _uploadMode,
                     const ConflictResolver& _resolver) = 0;

    Signal1<const StorageValueResult&>& OnGetSucceeded() { return m_onGetSucceeded; }
    Signal1<const StorageKeyResult&>& OnSetSucceeded() { return m_onSetSucceeded; }
    Signal1<const StorageErrorResult&>& OnGetFailed() { return m_onGetFailed; }
    Signal1<const StorageErrorResult&>& OnSetFailed() { return m_onSetFailed; }

private:
    Signal1<const StorageValueResult&> m_onGetSucceeded;
    Signal1<const StorageKeyResult&> m_onSetSucceeded;
    Signal1<const StorageErrorResult&> m_onGetFailed;
    Signal1<const StorageErrorResult&> m_onSetFailed;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
