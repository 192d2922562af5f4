/*
 * Encrypts the submission text once, in the constructor, under a key derived from the access
 * token, then hands out the finished content with its headers.
 */
#include "zcs/leaderboard/ScoresBody.h"

#include "tarnel/modules/util/AesCipher.h"
#include "tarnel/modules/util/BaseN.h"
#include "tarnel/modules/util/Sha1.h"

#include <vector>

namespace zcs {

namespace {

constexpr std::size_t kKeyLength = 16;

} // namespace

ScoresBody::ScoresBody(const std::string& _submission, const std::string& _accessToken)
{
    const util::Sha1Digest digest = util::sha1Digest(_accessToken.data(), _accessToken.size());
    // SHA-1 yields 20 bytes and AES-128 takes 16, so the last four are dropped. Another token
    // gives another key, hence a renewal needs a new body.
    const std::vector<uint8_t> key(digest.begin(), digest.begin() + kKeyLength);
    std::vector<uint8_t> encrypted;
    util::AesCipher::create(key, util::AesCipher::KEY_LENGTH_BITS_128, util::AesCipher::PAD_MODE_PKCS7)
        ->encrypt(std::vector<uint8_t>(_submission.begin(), _submission.end()), encrypted);
    m_content = util::Base64Url::encode(encrypted.data(), encrypted.size());
}

std::set<std::string> ScoresBody::getHeaders() const
{
    return {"Content-type: application/json", "EM: 1"};
}

std::string ScoresBody::getContent() const
{
    return m_content;
}

} // namespace zcs
