/*
 * Keeps a token and its expiry in a heap record that copying duplicates, so no two objects share
 * one.
 */
#include "zcs/session/AccessToken.h"

#include "tarnel/modules/lang/Time.h"

namespace zcs {

AccessToken::AccessToken(const std::string& _token, int64_t _expiry)
    : m_record(std::make_unique<Record>(Record{_token, _expiry}))
{
}

AccessToken::AccessToken(const AccessToken& _other) : m_record(std::make_unique<Record>(*_other.m_record)) {}

AccessToken& AccessToken::operator=(const AccessToken& _other)
{
    if (this != &_other)
        m_record = std::make_unique<Record>(*_other.m_record);
    return *this;
}

AccessToken::~AccessToken() = default;

const std::string& AccessToken::getToken() const
{
    return m_record->token;
}

bool AccessToken::isExpired() const
{
    // The boundary counts as expired: with an expiry of 5000, the token is valid at 4999 and
    // expired at 5000.
    return lang::uptimeMillis() >= m_record->expiry;
}

} // namespace zcs
