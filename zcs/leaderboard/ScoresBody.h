#pragma once
#include "zcs/core/Body.h"

#include <set>
#include <string>

namespace zcs {

// The leaderboard's submission content, encrypted for the backend: AES-128 in CBC
// mode from the cipher's all-zero vector (the backend uses the same) with PKCS #7
// padding, keyed with the first 16 bytes of the SHA-1 of the session's access
// token, then base64url with "=" padding. The key is made here and kept nowhere.
class ScoresBody : public Body {
public:
    ScoresBody(const std::string& _submission, const std::string& _accessToken);

    // "Content-type: application/json" and "EM: 1" (encrypted message).
    std::set<std::string> getHeaders() const override;
    std::string getContent() const override;

private:
    std::string m_content;
};

} // namespace zcs
