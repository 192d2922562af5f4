/*
 * Turns reads and stores by key into calls on cloud storages and sends the results out as the
 * service's signals. Get and Set take the storage for their key format from GetStorage and give it
 * static functions as callbacks. These belong to no instance, so they go through g_currentStorage
 * and drop the result when it is null. Initialise has to come before the first Get or Set, because
 * the storages are built with the identity it takes.
 */
#include "crosslane/Hivelet/HiveletStorageCpp.h"

#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "zcs/session/Session.h"
#include "zcs/storage/Storage.h"

#include <cstring>

namespace Kelvane::Crosslane_Legacy::Hivelet {

namespace {

// The instance the cloud storages' results reach.
HiveletStorageCpp* g_currentStorage = nullptr;

// A copy the signal's record points to while it is emitted.
std::unique_ptr<char[]> CopyText(const std::string& _text)
{
    // The extra byte holds the terminating zero: "abc" takes 4 bytes, an empty text 1.
    auto copy = std::make_unique<char[]>(_text.size() + 1);
    std::memcpy(copy.get(), _text.c_str(), _text.size() + 1);
    return copy;
}

} // namespace

HiveletStorageCpp::HiveletStorageCpp()
{
    g_currentStorage = this;
}

HiveletStorageCpp::~HiveletStorageCpp()
{
    m_storages.clear();
    // Another instance may have taken the pointer over since. If A is built before B, destroying A
    // must leave B's results arriving.
    if (g_currentStorage == this)
        g_currentStorage = nullptr;
}

void HiveletStorageCpp::Initialise()
{
    m_identity = HiveletPlatformCpp::GetIdentity();
    g_currentStorage = this;
}

void HiveletStorageCpp::Destroy()
{
    m_storages.clear();
    if (g_currentStorage == this)
        g_currentStorage = nullptr;
}

bool HiveletStorageCpp::Get(int32_t _keyFormat, const std::string& _key)
{
    // The outcome comes by signal, so true says nothing about whether the key exists. The signal's
    // record carries no key format, so answers for one key under two formats look alike.
    GetStorage(_keyFormat).get(_key, &HiveletStorageCpp::OnGetSuccess, &HiveletStorageCpp::OnGetError);
    return true;
}

bool HiveletStorageCpp::Set(int32_t _keyFormat, const std::string& _key, const std::string& _value,
                            int32_t _uploadMode, const ConflictResolver& /*_resolver*/)
{
    GetStorage(_keyFormat).set(_key, _value, &HiveletStorageCpp::OnSetSuccess, &HiveletStorageCpp::OnSetError,
                               &HiveletStorageCpp::ResolveConflict, zcs::Storage::UploadMode(_uploadMode));
    return true;
}

zcs::Storage& HiveletStorageCpp::GetStorage(int32_t _keyFormat)
{
    auto found = m_storages.find(_keyFormat);
    if (found == m_storages.end()) {
        // Made before the map is touched, so a throwing constructor leaves no null entry behind
        // and a later call tries again.
        auto made = std::make_unique<zcs::Storage>(m_identity, zcs::Storage::KeyFormat(_keyFormat));
        found = m_storages.emplace(_keyFormat, std::move(made)).first;
    }
    return *found->second;
}

void HiveletStorageCpp::OnGetSuccess(const std::string& _key, const std::string& _value)
{
    if (g_currentStorage == nullptr)
        return;
    const std::unique_ptr<char[]> key = CopyText(_key);
    const std::unique_ptr<char[]> value = CopyText(_value);
    g_currentStorage->OnGetSucceeded().Emit(StorageValueResult{key.get(), value.get()});
}

void HiveletStorageCpp::OnGetError(const std::string& _key, int32_t _code)
{
    if (g_currentStorage == nullptr)
        return;
    const std::unique_ptr<char[]> key = CopyText(_key);
    g_currentStorage->OnGetFailed().Emit(StorageErrorResult{key.get(), _code});
}

void HiveletStorageCpp::OnSetSuccess(const std::string& _key)
{
    if (g_currentStorage == nullptr)
        return;
    const std::unique_ptr<char[]> key = CopyText(_key);
    g_currentStorage->OnSetSucceeded().Emit(StorageKeyResult{key.get()});
}

void HiveletStorageCpp::OnSetError(const std::string& _key, int32_t _code)
{
    if (g_currentStorage == nullptr)
        return;
    const std::unique_ptr<char[]> key = CopyText(_key);
    g_currentStorage->OnSetFailed().Emit(StorageErrorResult{key.get(), _code});
}

std::string HiveletStorageCpp::ResolveConflict(const std::string& /*_key*/, const std::string& _local,
                                               const std::string& /*_server*/)
{
    // The reporter is optional, and the local value is returned even when there is no current
    // instance.
    if (g_currentStorage != nullptr && g_currentStorage->m_conflictReporter)
        g_currentStorage->m_conflictReporter();
    return _local;
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
