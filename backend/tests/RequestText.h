#pragma once

#include "backend/Endpoints.h"

#include <openssl/evp.h>

#include <cstddef>
#include <string>

namespace backend::tests {

// An answer's body as JSON; null when it is none.
inline Json::Value jsonOf(const std::string& _text)
{
    return backend::parseJson(_text).value_or(Json::Value());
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
