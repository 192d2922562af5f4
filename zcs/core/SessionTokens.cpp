/*
 * Reads the tokens from two shapes of JSON answer and turns their relative lifetime into a time on
 * the device's clock. fromJson takes a parsed answer with the tokens under "userAuth", while
 * parseAccessResponse takes raw text with them at the top level and reports bad input as
 * zcs::Exception.
 */
#include "zcs/core/SessionTokens.h"

#include "zcs/core/Exception.h"

#include <chrono>

namespace zcs::core {

namespace {

int64_t nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int32_t lifetimeOf(const util::JSON& _owner)
{
    return static_cast<int32_t>(_owner["expiresIn"].asNumber().i);
}

} // namespace

SessionTokens SessionTokens::fromJson(const util::JSON& _answer)
{
    std::string segments;
    // Joins the numbers as text: [3, 7] becomes "3, 7", and an empty array an empty string.
    for (const util::JSON& segment : _answer["segments"].asArray()) {
        if (!segments.empty())
            segments += ", ";
        segments += std::to_string(segment.asNumber().i);
    }
    const util::JSON& auth = _answer["userAuth"];
    auth.checkType(util::JSON::Object);
    return SessionTokens(auth["accessToken"].asString(), auth["refreshToken"].asString(),
                         nowSeconds() + lifetimeOf(auth), segments);
}

SessionTokens parseAccessResponse(const std::string& _text)
{
    SessionTokens tokens;
    try {
        const util::JSON answer = util::JSON::parse(_text);
        tokens.accessToken = answer["accessToken"].asString();
        tokens.refreshToken = answer["refreshToken"].asString();
        // Optional, unlike the tokens: when no string is found, segments stays empty.
        if (const std::string* segment = answer.findString("segment"))
            tokens.segments = *segment;
        const int32_t lifetime = lifetimeOf(answer);
        // A lifetime of 3600 read at second 1000 gives 4600; zero or a negative one gives 0, not a
        // moment already past.
        tokens.expiresAt = lifetime >= 1 ? nowSeconds() + lifetime : 0;
    } catch (const util::JSON::JSONException&) {
        throw Exception("JSON parse error when parsing access response");
    }
    if (tokens.refreshToken.empty() || tokens.accessToken.empty())
        throw Exception("Server responded with empty access token");
    return tokens;
}

} // namespace zcs::core
