#include "crosslane/Hivelet/AccessToken.h"

#include "zcs/session/AccessToken.h"

namespace Kelvane::Crosslane_Legacy::Hivelet {

AccessToken::AccessToken(const zcs::AccessToken& _token) : m_token(new zcs::AccessToken(_token)) {}

AccessToken::AccessToken(const AccessToken& _other) : m_token(new zcs::AccessToken(*_other.m_token)) {}

AccessToken& AccessToken::operator=(const AccessToken& _other)
{
    if (this != &_other)
        *m_token = *_other.m_token;
    return *this;
}

AccessToken::~AccessToken()
{
    delete m_token;
}

const std::string& AccessToken::GetToken() const
{
    return m_token->getToken();
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
