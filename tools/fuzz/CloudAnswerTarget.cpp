/*
 * Passes one body to each of the cloud answer readers in turn, then to the LZMA coder. The readers
 * may refuse it by throwing a std::exception, and their results are dropped. The coder is held to
 * more: unpacked data must respect the limit, and packing then unpacking must give back the same
 * bytes.
 */
#include "tools/fuzz/FuzzTargets.h"
#include "zcs/assets/AssetsImpl.h"
#include "zcs/consents/ConsentsAnswer.h"
#include "zcs/core/Lzma.h"
#include "zcs/core/NetworkTime.h"
#include "zcs/core/SessionTokens.h"
#include "zcs/identitymigration/IdentityToSessionMigrationImpl.h"
#include "zcs/payment/PaymentAnswers.h"
#include "zcs/session/SessionImpl.h"

#include <exception>
#include <string>

namespace Kelvane::Tools {

namespace {

// Small enough that the mutation loops never wait on the coder.
constexpr uint64_t kLzmaLimit = 1 << 20;

std::vector<uint8_t> Bytes(const std::string& _text)
{
    return std::vector<uint8_t>(_text.begin(), _text.end());
}

// Gives each reader its own try, so one that refuses the body does not keep the later ones from
// seeing it. Anything not derived from std::exception still escapes.
template <typename Reader>
void Read(Reader _reader)
{
    try {
        _reader();
    } catch (const std::exception&) {
    }
}

} // namespace

int FuzzCloudAnswer(const uint8_t* _data, size_t _size)
{
    const std::string body(reinterpret_cast<const char*>(_data), _size);
    Read([&] { zcs::assets::readAssetInfo(body, 1 << 30); });
    Read([&] { zcs::assets::readFailedAssets(body); });
    Read([&] { zcs::readConsentsAnswer(body); });
    Read([&] {
        // The id "skipped" also appears in a voucher seed, so passing it over is exercised from
        // the start.
        std::vector<zcs::Payment::Voucher> vouchers;
        zcs::payment::readVouchers(body, {"skipped"}, vouchers);
    });
    Read([&] { zcs::payment::readCodeVerification(body); });
    Read([&] { zcs::payment::readCodeRedemption(body); });
    Read([&] { zcs::payment::readRewardVerification(body); });
    Read([&] { zcs::payment::readGiftDelivery(body); });
    Read([&] { zcs::payment::readPurchaseValidation(body); });
    Read([&] { zcs::readNetworkTimeAnswer(body); });
    Read([&] { zcs::readMigratedPlayerIds(body); });
    Read([&] { zcs::readRefreshAnswer(body); });
    Read([&] { zcs::core::parseAccessResponse(body); });
    // Written out instead of using Read because the result is checked here.
    try {
        // What unpacks is whole: its declared length, within the limit.
        const std::string unpacked = zcs::core::lzmaDecompress(body, kLzmaLimit);
        if (unpacked.size() > kLzmaLimit)
            FuzzFinding();
    } catch (const std::exception&) {
    }
    // Any bytes pack and unpack the same.
    if (zcs::core::lzmaDecompress(zcs::core::lzmaCompress(body)) != body)
        FuzzFinding();
    return 0;
}

// Each seed suits only some of the readers, but every reader gets them all. The last one is
// compressed, giving the LZMA decoder a valid stream to start from.
std::vector<std::vector<uint8_t>> CloudAnswerSeeds()
{
    return {
        Bytes(R"({"assets":[{"name":"map","cdnURL":"https://127.0.0.1/a","hash":"0f","size":12}],"failedAssets":["x"]})"),
        Bytes(R"({"consents":[{"consentId":"tos","version":"2","answer":"YES","modified":1700000000000,
            "content":{"sections":[{"id":"1","text":"t","locale":"en","url":"https://127.0.0.1/t"}],
            "properties":{"a":"b","n":3},"grants":["ads"]}}]})"),
        Bytes(R"({"vouchers":[{"id":"v1","productId":"gold","consumable":true,"subscription":false,
            "clientData":{"k":1},"sourceType":"PURCHASE","sourceId":"s","expires":5},{"id":"skipped"}]})"),
        Bytes(R"({"result":"OK","productId":"gold","voucher":{"id":"v2"},"id":"r1","nextAvailable":30})"),
        Bytes(R"({"receipt":{"status":"Purchased","receiptId":"r9"},"voucher":{"id":"v3"}})"),
        Bytes(R"({"time":1700000000,"signature":"c2lnbmVk"})"),
        Bytes(R"({"playerIds":{"a":"7","b":5},"accessToken":"a","refreshToken":"r","accessTokenExpiresIn":60})"),
        Bytes(zcs::core::lzmaCompress(R"({"level":12,"gold":"300"})")),
    };
}

} // namespace Kelvane::Tools
