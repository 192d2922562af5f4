/*
 * Holds one voucher's data behind a private struct and converts its client data and source type
 * between text and typed form. The constructor fills the whole state, parsing the client data text
 * once into a map. Getters of texts and of the map return references into that state, which an
 * assignment changes and destruction ends. Copying duplicates the struct, so no two vouchers share
 * data.
 */
#include "zcs/payment/Voucher.h"

#include "tarnel/modules/util/JSON.h"

#include <algorithm>
#include <cctype>

namespace zcs {

namespace {

// Indexed by SourceType from PURCHASE (0) to CODES (3). Both conversions below rely on this order,
// and OTHER (4) has no entry.
const char* const kSourceTypes[] = {"purchase", "reward", "donation", "codes"};

} // namespace

struct Payment::Voucher::Impl {
    std::string id;
    std::string productId;
    bool consumable = false;
    bool subscription = false;
    std::map<std::string, std::string> clientData;
    std::string clientDataJSON;
    int32_t sourceType = OTHER;
    std::string sourceId;
    int64_t expires = 0;
};

Payment::Voucher::Voucher(const std::string& _id, const std::string& _productId, bool _consumable,
                          bool _subscription, const std::string& _clientDataJSON, int32_t _sourceType,
                          const std::string& _sourceId, int64_t _expires)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->id = _id;
    m_impl->productId = _productId;
    m_impl->consumable = _consumable;
    m_impl->subscription = _subscription;
    m_impl->clientDataJSON = _clientDataJSON;
    m_impl->sourceType = _sourceType;
    m_impl->sourceId = _sourceId;
    m_impl->expires = _expires;
    if (_clientDataJSON.empty())
        return;
    const util::JSON data = util::JSON::parse(_clientDataJSON);
    if (data.getType() != util::JSON::Object)
        return;
    for (const auto& [name, value] : data.asObject()) {
        // {"a":"x","n":2} fills the map with a = x and n = 2, the number as its JSON text.
        if (!name.empty())
            m_impl->clientData[name] = value.getType() == util::JSON::String ? value.asString() : value.toString(0);
    }
}

// Declaring the copy operations leaves the class without implicit moves, so moving a voucher
// copies it and m_impl is never null.
Payment::Voucher::Voucher(const Voucher& _other) : m_impl(std::make_unique<Impl>(*_other.m_impl)) {}

Payment::Voucher& Payment::Voucher::operator=(const Voucher& _other)
{
    *m_impl = *_other.m_impl;
    return *this;
}

Payment::Voucher::~Voucher() = default;

const std::string& Payment::Voucher::getId() const
{
    return m_impl->id;
}

const std::string& Payment::Voucher::getProductId() const
{
    return m_impl->productId;
}

bool Payment::Voucher::isConsumable() const
{
    return m_impl->consumable;
}

bool Payment::Voucher::isSubscription() const
{
    return m_impl->subscription;
}

const std::string& Payment::Voucher::getClientData() const
{
    return m_impl->clientDataJSON;
}

const std::map<std::string, std::string>& Payment::Voucher::getClientDataMap() const
{
    return m_impl->clientData;
}

int32_t Payment::Voucher::getSourceType() const
{
    return m_impl->sourceType;
}

const std::string& Payment::Voucher::getSourceId() const
{
    return m_impl->sourceId;
}

int64_t Payment::Voucher::getExpires() const
{
    return m_impl->expires;
}

std::string Payment::Voucher::sourceTypeToString(int32_t _type)
{
    // The range test keeps the index inside the table: 3 gives "codes", while 4 or -1 gives
    // "other".
    return _type >= PURCHASE && _type <= CODES ? kSourceTypes[_type] : "other";
}

Payment::Voucher::SourceType Payment::Voucher::sourceTypeFromString(const std::string& _text)
{
    std::string lower = _text;
    // std::tolower is defined only for unsigned char values and EOF, hence the parameter type.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char _c) { return static_cast<char>(std::tolower(_c)); });
    for (int32_t type = PURCHASE; type <= CODES; ++type) {
        if (lower == kSourceTypes[type])
            return static_cast<SourceType>(type);
    }
    return OTHER;
}

} // namespace zcs
