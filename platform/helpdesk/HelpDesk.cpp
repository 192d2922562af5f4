/*
 * Creates support requests on a help-desk server, fetches their comment counts, and keeps the
 * device's identity, request ids and seen counts in a JSON store. The store is loaded at
 * construction and rewritten whole after each change. Each server call goes through Run, which
 * sends it on a thread of its own and posts the answer to the main run loop. The request list is
 * therefore changed on the main thread alone and needs no lock.
 */
#include "platform/helpdesk/HelpDesk.h"

#include "platform/device/DurableFile.h"
#include "platform/log/Log.h"
#include "platform/services/BlockingHttp.h"
#include "platform/services/PercentEncoding.h"
#include "platform/services/RunLoop.h"

#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace Kelvane::HelpDesk {

namespace {

constexpr int kIdentityBytes = 16;

// Turns each random byte into two hex digits, high half first: 0xA7 becomes "a7". Sixteen bytes
// give 32 characters.
std::string NewIdentity()
{
    std::random_device device;
    std::string identity;
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < kIdentityBytes; ++i) {
        const unsigned byte = device() & 0xFF;
        identity += kHex[byte >> 4];
        identity += kHex[byte & 15];
    }
    return identity;
}

std::string Compact(const Json::Value& _value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, _value);
}

// Returns false on malformed text. The parser's message is dropped, so callers log a message of
// their own.
bool Parse(const std::string& _text, Json::Value& _value)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(_text.data(), _text.data() + _text.size(), &_value, &errors);
}

} // namespace

// Held by unique_ptr so that its address survives growth of the list: the running thread sets done
// through a plain pointer.
struct HelpDesk::Transfer {
    std::thread thread;
    std::atomic<bool> done{false};
};

HelpDesk::HelpDesk(Settings _settings)
    : m_settings(std::move(_settings))
    , m_alive(std::make_shared<bool>(true))
{
    Load();
}

HelpDesk::~HelpDesk()
{
    // Must come before the joins. Answers already queued, or posted while the threads finish, then
    // find the flag expired and leave the destroyed desk alone.
    m_alive.reset();
    // Destroying a std::thread that is still joinable would end the process.
    for (const std::unique_ptr<Transfer>& transfer : m_transfers)
        transfer->thread.join();
}

std::vector<std::string> HelpDesk::GetStoredRequestIds() const
{
    std::vector<std::string> ids;
    for (const Stored& request : m_requests)
        ids.push_back(request.id);
    return ids;
}

// An unknown id and a stored request without a count both give nothing.
std::optional<int32_t> HelpDesk::GetSeenCommentCount(const std::string& _id) const
{
    for (const Stored& request : m_requests)
        if (request.id == _id)
            return request.seen;
    return std::nullopt;
}

// The count is stored as given, even when lower than before. An unknown id changes nothing and
// writes nothing.
void HelpDesk::MarkSeen(const std::string& _id, int32_t _count)
{
    for (Stored& request : m_requests)
        if (request.id == _id) {
            request.seen = _count;
            Save();
            return;
        }
}

void HelpDesk::CreateRequest(const std::string& _text, CreateCompletion _completion)
{
    Json::Value body(Json::objectValue);
    body["subject"] = m_fields.subject;
    body["tags"] = Json::Value(Json::arrayValue);
    for (const std::string& tag : m_fields.tags)
        body["tags"].append(tag);
    body["customFields"] = Json::Value(Json::arrayValue);
    for (const auto& [id, value] : m_fields.customFields) {
        Json::Value field(Json::objectValue);
        field["id"] = id;
        field["value"] = value;
        body["customFields"].append(field);
    }
    body["text"] = _text;
    Run("POST", "/helpdesk/1/requests", Compact(body),
        [this, _completion](long _status, const std::string& _answer) {
            Json::Value answer;
            // The order matters: the object check comes before the lookup by name, which JsonCpp
            // does not allow on an array or a string.
            const bool ok = _status == 201 && Parse(_answer, answer) && answer.isObject() && answer["id"].isString()
                && !answer["id"].asString().empty();
            if (!ok) {
                Platform::LogError(("help desk: the new request was not accepted (HTTP status " + std::to_string(_status) + ")")
                             .c_str());
                _completion(false, std::string());
                return;
            }
            // The player's own text is the first comment, seen by its writer.
            m_requests.push_back(Stored{answer["id"].asString(), 1});
            // Stored before the completion runs, so the caller already finds the new id among the
            // stored ones.
            Save();
            _completion(true, answer["id"].asString());
        });
}

void HelpDesk::FetchRequests(const std::vector<std::string>& _ids, FetchCompletion _completion)
{
    std::string list;
    // Joins with commas, none in front: "a" and "b" give "a,b".
    for (const std::string& id : _ids)
        list += (list.empty() ? "" : ",") + id;
    Run("GET", "/helpdesk/1/requests?ids=" + Platform::PercentEscape(list, ","), "",
        [_completion](long _status, const std::string& _answer) {
            Json::Value answer;
            std::vector<RequestStatus> requests;
            bool ok = _status == 200 && Parse(_answer, answer) && answer.isArray();
            // One malformed entry rejects the whole answer. The entries read before it are cleared
            // below, so the completion gets either the full list or a failure with an empty one.
            for (Json::ArrayIndex i = 0; ok && i < answer.size(); ++i) {
                const Json::Value& entry = answer[i];
                if (!entry.isObject() || !entry["id"].isString() || !entry["commentCount"].isInt()) {
                    ok = false;
                    break;
                }
                requests.push_back(RequestStatus{entry["id"].asString(), entry["commentCount"].asInt()});
            }
            if (!ok) {
                Platform::LogError(("help desk: the requests could not be read (HTTP status " + std::to_string(_status) + ")")
                             .c_str());
                requests.clear();
            }
            _completion(ok, requests);
        });
}

std::string HelpDesk::GetHelpCenterUrl(const std::string& _groupId) const
{
    const std::string page = m_settings.accountUrl + "/helpdesk/1/pages/help_center";
    return _groupId.empty() ? page : page + "?group=" + Platform::PercentEscape(_groupId);
}

std::string HelpDesk::GetNewRequestUrl() const
{
    return m_settings.accountUrl + "/helpdesk/1/pages/new_request";
}

std::string HelpDesk::GetRequestListUrl() const
{
    return m_settings.accountUrl + "/helpdesk/1/pages/requests";
}

void HelpDesk::Load()
{
    const std::string path = m_settings.dataFolder + kStoreFileName;
    // A file that cannot be opened, as on first use, is not logged; the empty identity further
    // down starts a new store.
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::stringstream text;
        text << in.rdbuf();
        Json::Value root;
        const bool ok = Parse(text.str(), root) && root.isObject() && root["identity"].isString()
            && root["requests"].isArray();
        for (Json::ArrayIndex i = 0; ok && i < root["requests"].size(); ++i) {
            const Json::Value& entry = root["requests"][i];
            // An entry without a string id is skipped, and the rest of the store is kept.
            if (!entry.isObject() || !entry["id"].isString())
                continue;
            Stored stored{entry["id"].asString(), std::nullopt};
            // A missing or non-integer count leaves the seen count unknown rather than zero.
            if (entry["seen"].isInt())
                stored.seen = entry["seen"].asInt();
            m_requests.push_back(stored);
        }
        if (ok)
            m_identity = root["identity"].asString();
        else
            Platform::LogError((path + ": not a help-desk store; it starts again empty").c_str());
    }
    // Reached with no file, a rejected store or a stored identity that is empty. Requests read so
    // far go too, as they were stored under an identity that is no longer used. Saving at once
    // lets the next start find the same identity.
    if (m_identity.empty()) {
        m_requests.clear();
        m_identity = NewIdentity();
        Save();
    }
}

void HelpDesk::Save() const
{
    Json::Value root(Json::objectValue);
    root["identity"] = m_identity;
    root["requests"] = Json::Value(Json::arrayValue);
    for (const Stored& request : m_requests) {
        Json::Value entry(Json::objectValue);
        entry["id"] = request.id;
        // Left out when unknown, so Load restores it as unknown and not as 0.
        if (request.seen)
            entry["seen"] = *request.seen;
        root["requests"].append(entry);
    }
    const std::string text = Compact(root);
    const std::string path = m_settings.dataFolder + kStoreFileName;
    std::string error;
    // A failed write is only logged. The change stays in memory, and the next save writes the
    // complete state again.
    if (!Platform::ReplaceFileDurably(path, text.data(), text.size(), false, error))
        Platform::LogError((path + ": " + error).c_str());
}

void HelpDesk::Run(std::string _method, std::string _path, std::string _body,
                   std::function<void(long _status, const std::string& _body)> _done)
{
    // Joins finished threads at each new transfer, so the list does not grow for the desk's whole
    // life. Running ones are kept, and the main thread does not wait for them.
    std::erase_if(m_transfers, [](const std::unique_ptr<Transfer>& _transfer) {
        if (!_transfer->done)
            return false;
        _transfer->thread.join();
        return true;
    });
    auto transfer = std::make_unique<Transfer>();
    Transfer* self = transfer.get();
    // The thread gets a weak reference, as a shared one would keep the flag alive after the desk.
    const std::weak_ptr<bool> alive = m_alive;
    Platform::HttpExchange exchange;
    exchange.method = std::move(_method);
    exchange.url = m_settings.accountUrl + _path;
    exchange.headers = {"Authorization: Bearer " + m_identity, "X-Client-Identifier: " + m_settings.clientId,
                        "X-Application-Id: " + m_settings.applicationId, "Content-Type: application/json",
                        "Accept: application/json"};
    exchange.body = std::move(_body);
    transfer->thread = std::thread([self, alive, exchange = std::move(exchange), done = std::move(_done)] {
        const Platform::HttpAnswer answer = Platform::SendBlocking(exchange);
        Platform::RunLoop::Main().Post([alive, done, answer] {
            // Checked on the main thread, where the desk is also used and destroyed, so it cannot
            // go away between the check and the call.
            if (!alive.expired())
                done(answer.status, answer.body);
        });
        // The thread's last step, so a join after seeing it hardly waits.
        self->done = true;
    });
    m_transfers.push_back(std::move(transfer));
}

} // namespace Kelvane::HelpDesk
