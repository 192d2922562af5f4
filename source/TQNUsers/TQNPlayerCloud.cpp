#include "crosslane/Hivelet/HiveletStorage.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Util/MD5.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/state/ConnectionManager.h"

#include <json/writer.h>

#include <cstring>
#include <memory>
#include <string>

// The profile's cloud copy: one round at a time fetches the copy from the
// backend storage, merges it, and stores the merged profile back.
namespace Kelvane::Fizzgrove {

namespace {

using Crosslane_Legacy::Hivelet::HiveletStorage;

// The key travels exactly as written.
constexpr int32_t kKeyAsGiven = 0;
// The profile goes packed.
constexpr int32_t kUploadPacked = 2;

bool IsProfileKey(const char* _key)
{
    return _key != nullptr && std::strcmp(_key, ProfileCloudKey.CStr()) == 0;
}

std::string Digest(const std::string& _text)
{
    const std::unique_ptr<char[]> hex(Crosslane_Legacy::md5::HexDigestOfText(_text.c_str()));
    return hex.get();
}

} // namespace

HiveletStorage* TQNPlayer::CloudStorage()
{
    if (!ConnectionManager::GetInstance().IsConnected())
        return nullptr;
    auto* storage = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<HiveletStorage>();
    if (storage == nullptr)
        return nullptr;
    // Connecting twice is ignored; the profile's destruction disconnects.
    storage->OnGetSucceeded().Connect({this, &TQNPlayer::OnCloudGetSucceeded});
    storage->OnGetFailed().Connect({this, &TQNPlayer::OnCloudGetFailed});
    storage->OnSetSucceeded().Connect({this, &TQNPlayer::OnCloudSetSucceeded});
    storage->OnSetFailed().Connect({this, &TQNPlayer::OnCloudSetFailed});
    return storage;
}

void TQNPlayer::RequestCloudSync()
{
    if (!m_cloudSyncPending) {
        m_cloudSyncPending = true;
        SendCloudFetch();
    } else if (m_cloudFetchSent || !SendCloudFetch()) {
        // A round asked while signed out goes out with the first request once signed in;
        // otherwise no copy would reach the cloud again in this run.
        ++m_cloudSyncRequests;
    }
}

bool TQNPlayer::SendCloudFetch()
{
    HiveletStorage* storage = CloudStorage();
    if (storage == nullptr)
        return false;
    m_cloudFetchSent = true;
    storage->Get(kKeyAsGiven, ProfileCloudKey.CStr());
    return true;
}

void TQNPlayer::StoreCloudCopy()
{
    HiveletStorage* storage = CloudStorage();
    if (storage == nullptr) {
        // Signed out during the round: the next request starts over.
        m_cloudSyncPending = false;
        m_cloudFetchSent = false;
        return;
    }
    Json::Value json;
    Serialise(json);
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    const std::string text = Json::writeString(builder, json);
    m_storingCloudCopy = Digest(text);
    storage->Set(kKeyAsGiven, ProfileCloudKey.CStr(), text, kUploadPacked, {});
}

void TQNPlayer::ReceiveCloudCopy(const std::string& _text)
{
    Json::Value copy;
    std::string error;
    if (!Engine::FileUtils::ParseJson(_text.data(), _text.size(), false, copy, error) || !copy.isObject()) {
        Engine::LogError(("cloud copy of the player profile is not valid: " + error).c_str());
        ReceiveCloudLoadFailure(0);
        return;
    }
    if (m_storedCloudCopy.empty() || Digest(_text) != m_storedCloudCopy)
        MergeCloudCopy(copy);
    onCloudLoaded.Emit();
    StoreCloudCopy();
}

void TQNPlayer::ReceiveCloudLoadFailure(int32_t _code)
{
    // With no cloud copy the local data stand and are stored next; any other
    // failure ends the round.
    if (_code != 1)
        EndCloudRound();
    onCloudLoadFailed.Emit(_code);
    if (_code == 1)
        StoreCloudCopy();
}

void TQNPlayer::ReceiveCloudStored()
{
    if (!m_storingCloudCopy.empty())
        m_storedCloudCopy = std::move(m_storingCloudCopy);
    m_storingCloudCopy.clear();
    // The transactions count as processed only once the save file holds them: it is
    // written and read back first. When it cannot be, they stay for the next copy.
    if (Save() && SaveFileReadsBack()) {
        MarkTransactionsProcessed();
        Save();
    }
    m_cloudSyncPending = false;
    m_cloudFetchSent = false;
    onCloudStored.Emit();
    if (m_cloudSyncRequests > 0) {
        m_cloudSyncRequests = 0;
        RequestCloudSync();
    }
}

void TQNPlayer::EndCloudRound()
{
    m_cloudSyncPending = false;
    m_cloudFetchSent = false;
    // Saves made meanwhile still want their copy to reach the cloud: one more round.
    if (m_cloudSyncRequests > 0) {
        m_cloudSyncRequests = 0;
        RequestCloudSync();
    }
}

void TQNPlayer::OnCloudGetSucceeded(const Crosslane_Legacy::Hivelet::StorageValueResult& _result)
{
    if (m_cloudSyncPending && IsProfileKey(_result.key))
        ReceiveCloudCopy(_result.value != nullptr ? _result.value : "");
}

void TQNPlayer::OnCloudGetFailed(const Crosslane_Legacy::Hivelet::StorageErrorResult& _result)
{
    if (m_cloudSyncPending && IsProfileKey(_result.key))
        ReceiveCloudLoadFailure(_result.errorCode);
}

void TQNPlayer::OnCloudSetSucceeded(const Crosslane_Legacy::Hivelet::StorageKeyResult& _result)
{
    if (m_cloudSyncPending && IsProfileKey(_result.key))
        ReceiveCloudStored();
}

void TQNPlayer::OnCloudSetFailed(const Crosslane_Legacy::Hivelet::StorageErrorResult& _result)
{
    if (!m_cloudSyncPending || !IsProfileKey(_result.key))
        return;
    Engine::LogError(("cloud copy of the player profile not stored: error " + std::to_string(_result.errorCode)).c_str());
    EndCloudRound();
}

void TQNPlayer::MarkTransactionsProcessed()
{
    for (TransactionComponent* log : {&m_tokenTransactions, &m_infiniteLevelTicketTransactions,
                                      &m_guestBirdTicketTransactions, &m_gameTicketTransactions})
        log->MarkAllProcessed();
    m_lives.MarkTransactionsProcessed();
    m_powerups.MarkTransactionsProcessed();
}

void TQNPlayer::RemoveProcessedTransactions()
{
    for (TransactionComponent* log : {&m_tokenTransactions, &m_infiniteLevelTicketTransactions,
                                      &m_guestBirdTicketTransactions, &m_gameTicketTransactions})
        log->RemoveProcessed();
    m_lives.RemoveProcessedTransactions();
    m_powerups.RemoveProcessedTransactions();
}

} // namespace Kelvane::Fizzgrove
