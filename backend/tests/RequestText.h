#pragma once

#include "backend/Endpoints.h"
#include "backend/Settings.h"
#include "backend/Signing.h"

#include <openssl/evp.h>

#include <cstddef>
#include <string>

namespace backend::tests {

// An answer's body as JSON; null when it is none.
inline Json::Value jsonOf(const std::string& _text)
{
    return backend::parseJson(_text).value_or(Json::Value());
}

// A session request body of the application, its environment signed with the secret.
inline std::string signedBody(Json::Value _members = Json::Value(Json::objectValue), const std::string& _app = "app",
                              const std::string& _secret = backend::Settings().clientSecret)
{
    Json::Value environment(Json::objectValue);
    environment["device"] = Json::Value(Json::objectValue);
    environment["app"]["appId"] = _app;
    backend::Settings settings;
    settings.clientSecret = _secret;
    _members["env"] = backend::base64Url(compactJson(environment));
    _members["signature"] = backend::signatureOf(_members["env"].asString(), settings);
    return compactJson(_members);
}

// Standard base64 with padding, as a store's receipt carries it.
inline std::string base64Of(const std::string& _bytes)
{
    std::string text(4 * ((_bytes.size() + 2) / 3), '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(_bytes.data()),
                                       static_cast<int>(_bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace backend::tests
