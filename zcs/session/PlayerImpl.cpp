/*
 * Turns one backend record into a player and links further networks to it. The constructor copies
 * the record's members into fields, passing data entries through the same length-checked setters
 * that callers use. addNetwork needs both the service and a living session; it posts the
 * credentials, and the answer travels through postCallback back to the host's thread before it
 * changes the network map. Failures of the request are mapped to Player::ErrorCode and delivered
 * the same way, while a missing service or session is reported directly.
 */
#include "zcs/session/PlayerImpl.h"

#include "tarnel/modules/lang/Log.h"
#include "zcs/core/AsyncServiceBase.h"
#include "zcs/core/Body.h"
#include "zcs/core/IdentitySessionBase.h"
#include "zcs/core/Log.h"
#include "zcs/core/LogRedaction.h"
#include "zcs/core/ServiceRequest.h"

namespace zcs {

namespace {

const char* const kPlayerImplTag = "Session/PlayerImpl";

// UTF-8 characters: every byte that does not continue a sequence.
std::size_t characterCount(const std::string& _text)
{
    // Counts characters, not bytes, so the limits treat all scripts alike: "é" is the bytes C3 A9,
    // where C3 counts and A9 (A9 & C0 == 80) does not, giving 1.
    std::size_t count = 0;
    for (const char byte : _text)
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return count;
}

// Both limits are inclusive: a key of 20 characters is stored, one of 21 is refused. Both checks
// come before the write, so a refusal leaves the map untouched; an existing key gets the new
// value.
bool setData(std::map<std::string, std::string>& _data, const std::string& _key, const std::string& _value)
{
    if (characterCount(_key) > PlayerImpl::kMaxDataKeyLength ||
        characterCount(_value) > PlayerImpl::kMaxDataValueLength)
        return false;
    _data[_key] = _value;
    return true;
}

// Offers every member of the object, whose values must all be texts.
template <class Setter>
void readData(const util::JSON& _data, const char* _name, Setter _set)
{
    // A missing section is normal and leaves the map empty; a section that is not an object
    // throws.
    const util::JSON* section = _data.find(_name);
    if (section == nullptr)
        return;
    for (const auto& [key, value] : section->asObject())
        _set(key, value.asString());
}

// Statuses without a case of their own, such as 404 or 500, become OTHER_ERROR.
Player::ErrorCode errorForStatus(int _status)
{
    switch (_status) {
    case 400:
        return Player::BAD_REQUEST;
    case 401:
        return Player::UNAUTHORIZED;
    case 409:
        return Player::CONFLICT;
    case 460:
        return Player::STATUS_460;
    default:
        return Player::OTHER_ERROR;
    }
}

} // namespace

PlayerImpl::PlayerImpl() = default;

PlayerImpl::PlayerImpl(const util::JSON& _record, std::weak_ptr<IdentitySessionBase> _identity,
                       core::AsyncServiceBase* _service)
    : m_service(_service), m_identity(std::move(_identity))
{
    // The id is the one required member, so it is read without find(); the others are optional and
    // keep their defaults when absent.
    m_id = _record["id"].asString();
    if (const util::JSON* customerId = _record.find("customerId"))
        m_customerId = customerId->toString(0);
    if (const util::JSON* gender = _record.find("gender")) {
        // An unknown text is tolerated and gives UNSPECIFIED, but a value that is not text throws.
        const std::string& text = gender->asString();
        m_profile.gender = text == "male" ? MALE : text == "female" ? FEMALE : UNSPECIFIED;
    }
    if (const util::JSON* birthday = _record.find("birthday"))
        m_profile.birthday = birthday->asString();
    // Relies on the Network values running without gaps from 0 to kNetworkCount - 1. Networks
    // absent from the record get no map entry.
    for (int32_t network = 0; network < NetworkCredentials::kNetworkCount; ++network) {
        const auto value = static_cast<NetworkCredentials::Network>(network);
        if (const util::JSON* id = _record.find(NetworkCredentials::networkIdKey(value)))
            m_networks[value] = id->asString();
    }
    if (const util::JSON* data = _record.find("data")) {
        // The setter's result is dropped on purpose of loading: one entry over the limits is
        // skipped and the rest are still read.
        readData(*data, "public", [this](const std::string& _key, const std::string& _value) {
            setPublicData(_key, _value);
        });
        readData(*data, "private", [this](const std::string& _key, const std::string& _value) {
            setPrivateData(_key, _value);
        });
    }
    // The flag arrives as a number: 0 means false and any other value true.
    if (const util::JSON* migrated = _record.find("migrated"))
        m_migrated = migrated->asNumber().d != 0;
}

std::string PlayerImpl::getNetworkId(NetworkCredentials::Network _network) const
{
    const auto found = m_networks.find(_network);
    return found != m_networks.end() ? found->second : std::string();
}

bool PlayerImpl::setPublicData(const std::string& _key, const std::string& _value)
{
    return setData(m_profile.publicData, _key, _value);
}

bool PlayerImpl::setPrivateData(const std::string& _key, const std::string& _value)
{
    return setData(m_profile.privateData, _key, _value);
}

void PlayerImpl::addNetwork(const NetworkCredentials& _credentials, Player::SuccessCallback _onSuccess,
                            Player::ErrorCallback _onError)
{
    // Covers the empty player and those built for findPlayers, which have no service. Without one
    // there is no postCallback either, so the error callback runs before addNetwork returns.
    if (m_service == nullptr) {
        TARNEL_LOG("PlayerImpl", lang::log::Error, "Trying to add network when async service is not available");
        if (_onError)
            _onError(Player::OTHER_ERROR);
        return;
    }
    // The locked pointer is held until the method returns, which keeps the session, and with it
    // the raw service pointer, alive while the request is set up.
    const std::shared_ptr<IdentitySessionBase> session = m_identity.lock();
    if (!session) {
        ZCS_LOG(kPlayerImplTag, "Trying to add network when the session is not available");
        if (_onError)
            _onError(Player::OTHER_ERROR);
        return;
    }
    core::AsyncServiceBase* service = m_service;
    // Captures the service and the callback by value because the reply handlers run after this
    // method has returned.
    const auto fail = [service, _onError](Player::ErrorCode _code) {
        if (_onError)
            service->postCallback([_onError, _code] { _onError(_code); });
    };
    // An exception while the name is looked up or the request is built becomes OTHER_ERROR instead
    // of reaching the caller.
    try {
        util::JSON body(util::JSON::Object);
        body["type"] = util::JSON(_credentials.getNetworkName());
        body["credentials"] = util::JSON(_credentials.getToken());
        ServiceRequest request("session", "1", "players/" + m_id + "/networks", true);
        request.setBody(JsonBody(body));
        const NetworkCredentials::Network network = _credentials.getNetwork();
        // The reply updates this player even when the session has replaced it meanwhile.
        std::shared_ptr<PlayerImpl> self = shared_from_this();
        service->httpPost(
            session, request,
            [self, service, network, _onSuccess, fail](const net::HttpResponse& _response) {
                // Only 200 counts as success; another 2xx status would end in errorForStatus as
                // OTHER_ERROR.
                if (_response.statusCode != 200) {
                    ZCS_LOG(kPlayerImplTag, "addNetwork() error: %s", core::redactForLog(_response.body).c_str());
                    fail(errorForStatus(_response.statusCode));
                    return;
                }
                std::string networkId;
                try {
                    networkId = util::JSON::parse(_response.body)["networkId"].asString();
                } catch (const util::JSON::JSONException& error) {
                    ZCS_LOG(kPlayerImplTag, "addNetwork() error: %s", error.what());
                    fail(Player::OTHER_ERROR);
                    return;
                }
                // The game reads the player on the host's thread: change it there.
                service->postCallback([self, network, networkId, _onSuccess] {
                    // Stored before _onSuccess runs, so the callback already reads the new id
                    // through getNetworkId. An earlier id of the same network is replaced.
                    self->m_networks[network] = networkId;
                    if (_onSuccess)
                        _onSuccess();
                });
            },
            [fail](const net::HttpError& _error) {
                ZCS_LOG(kPlayerImplTag, "addNetwork() error: %s", _error.message.c_str());
                fail(Player::NETWORK_ERROR);
            });
    } catch (const std::exception& error) {
        ZCS_LOG(kPlayerImplTag, "addNetwork() error: %s", error.what());
        fail(Player::OTHER_ERROR);
    }
}

} // namespace zcs
