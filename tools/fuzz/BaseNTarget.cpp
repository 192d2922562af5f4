/*
 * Runs arbitrary bytes through the hex and Base64Url codecs, as text to decode and as data to
 * encode.
 */
#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/util/BaseN.h"
#include "tools/fuzz/FuzzTargets.h"

#include <string>

namespace Kelvane::Tools {

namespace {

// Only the first decode may throw; the round trip stands outside the try because encoded text must
// decode.
template <typename Codec>
void Check(const std::string& _bytes)
{
    try {
        Codec::decode(_bytes);
    } catch (const lang::Exception&) {
    }
    // Any bytes encode, and the text decodes to them again.
    if (Codec::decode(Codec::encode(_bytes)) != _bytes)
        FuzzFinding();
}

} // namespace

int FuzzBaseN(const uint8_t* _data, size_t _size)
{
    const std::string bytes(reinterpret_cast<const char*>(_data), _size);
    Check<util::Hex>(bytes);
    Check<util::Base64Url>(bytes);
    return 0;
}

std::vector<std::vector<uint8_t>> BaseNSeeds()
{
    // The seeds mix in spaces, line breaks, both letter cases and padding before the end.
    const std::string hex = "00FFa1 9\r\nB2";
    const std::string base64 = "SGVsbG8_-w==\nQQ=AB";
    return {std::vector<uint8_t>(hex.begin(), hex.end()), std::vector<uint8_t>(base64.begin(), base64.end())};
}

} // namespace Kelvane::Tools
