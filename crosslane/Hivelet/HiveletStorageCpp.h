#pragma once
#include "crosslane/Hivelet/HiveletStorage.h"

#include <functional>
#include <map>
#include <memory>

namespace zcs {
class IdentitySessionBase;
class Storage;
} // namespace zcs

namespace Kelvane::Crosslane_Legacy::Hivelet {

// The storage service over the cloud client's storage, one per key format, each
// made on first use with the identity taken at Initialise. Every conflict keeps
// the device's value: it is reported through the conflict reporter and stored
// again with force. The cloud storages' results find the current instance through
// a process-wide pointer, set by construction and Initialise, cleared by Destroy
// and destruction.
class HiveletStorageCpp : public HiveletStorage {
    KELVANE_SERVICE(HiveletStorageCpp, HiveletStorage)

public:
    HiveletStorageCpp();
    ~HiveletStorageCpp() override;

    // Takes the platform service's current identity; storages made earlier keep theirs.
    void Initialise() override;
    // Deletes every cloud storage (their answers still out are dropped); the identity stays.
    void Destroy() override;
    // Before Initialise the cloud storage cannot be made: its zcs::Exception
    // "Storage: Identity is null." reaches the caller.
    bool Get(int32_t _keyFormat, const std::string& _key) override;
    // The resolver is not called: every conflict keeps the device's value. Throws
    // as Get before Initialise.
    bool Set(int32_t _keyFormat, const std::string& _key, const std::string& _value, int32_t _uploadMode,
             const ConflictResolver& _resolver) override;

    // Called once for each conflict, before the device's value is stored again;
    // the application sends its analytics event from it.
    void SetConflictReporter(std::function<void()> _reporter) { m_conflictReporter = std::move(_reporter); }

private:
    zcs::Storage& GetStorage(int32_t _keyFormat);

    static void OnGetSuccess(const std::string& _key, const std::string& _value);
    static void OnGetError(const std::string& _key, int32_t _code);
    static void OnSetSuccess(const std::string& _key);
    static void OnSetError(const std::string& _key, int32_t _code);
    static std::string ResolveConflict(const std::string& _key, const std::string& _local, const std::string& _server);

    std::shared_ptr<zcs::IdentitySessionBase> m_identity;
    std::map<int32_t, std::unique_ptr<zcs::Storage>> m_storages;
    std::function<void()> m_conflictReporter;
};

} // namespace Kelvane::Crosslane_Legacy::Hivelet
