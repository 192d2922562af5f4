// Codes, rewards and gifts: the payment service's requests to the codes and reward
// services. Their replies are read on the service's worker, which only posts the
// caller's callback; the HTTP status is not looked at, the body decides.
#include "zcs/payment/PaymentImpl.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/Body.h"
#include "zcs/core/Exception.h"
#include "zcs/payment/PaymentAnswers.h"

#include <algorithm>
#include <limits>

namespace zcs {

namespace {

const char* const kPaymentCodesTag = "Payment";
// Serves both as the text of the exception for a missing "result" and as the message verifyCode
// reports for a reply it cannot read.
const char* const kUnreadable = "Can't parse JSON response from server";
const char* const kCodeNotVerified = "Can't verify reward code";

// Only the exact text "OK" succeeds. A missing "result" counts as a failure here, whereas resultOf
// throws for it.
Payment::ErrorCode parseResultCode(const util::JSON& _reply)
{
    const std::string* result = _reply.findString("result");
    return result != nullptr && *result == "OK" ? Payment::SUCCESS : Payment::FAILED;
}

// The id of the reply's voucher; empty without one. A voucher without a text id
// throws the JSON exceptions.
std::string parseVoucherId(const util::JSON& _reply)
{
    const util::JSON* voucher = _reply.find("voucher");
    return voucher != nullptr ? (*voucher)["id"].asString() : std::string();
}

// "result", required.
const std::string& resultOf(const util::JSON& _reply)
{
    // The returned reference points into the reply, so callers must copy the text before the reply
    // is destroyed.
    const std::string* result = _reply.findString("result");
    if (result == nullptr)
        throw Exception(kUnreadable);
    return *result;
}

// A missing value, or one that is not a number, such as the text "60", gives -1. Larger integers
// are clamped before narrowing: 3000000000 becomes 2147483647, where a bare cast would turn it
// negative.
int32_t nextAvailableOf(const util::JSON& _reply)
{
    const util::JSON* next = _reply.find("nextAvailable");
    if (next == nullptr || next->getType() != util::JSON::Number)
        return -1;
    return static_cast<int32_t>(std::clamp<int64_t>(next->asNumber().i, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void logUnreadable(const std::exception& _error)
{
    TARNEL_LOG(kPaymentCodesTag, lang::log::Warning, "Exception in %s: %s", "operator()", _error.what());
}

// The GET "verify" of the service with the one parameter.
ServiceRequest verification(const char* _service, const char* _parameter, const std::string& _value)
{
    ServiceRequest request(_service, "1.0", "verify", false);
    request.addParameter({_parameter, _value});
    return request;
}

} // namespace

// Shared by verifyCode and verifyReward. The order decides which refusal the caller sees: a
// service that is not ready reports NOT_INITIALIZED even when the identity or the callbacks are
// missing too.
Payment::ErrorCode Payment::Impl::checkVerification(bool _callbacksSet) const
{
    if (!isReady())
        return NOT_INITIALIZED;
    if (!hasCloudIdentity())
        return NOT_AVAILABLE;
    return _callbacksSet ? SUCCESS : INVALID_ARGUMENT;
}

Payment::ErrorCode Payment::Impl::verifyCode(const std::string& _code, ProductIdCallback _onSuccess,
                                             ErrorCallback _onError)
{
    if (const ErrorCode refused = checkVerification(_onSuccess && _onError); refused != SUCCESS)
        return refused;
    httpGet(
        m_identity, verification("codes", "code", _code),
        [this, _onSuccess, _onError](const net::HttpResponse& _response) {
            // The reader throws for a body it cannot use, and the catch turns that into the error
            // callback, so the caller still gets an outcome.
            try {
                const payment::CodeVerification reply = payment::readCodeVerification(_response.body);
                // An answer other than "OK" gives the same message as a failed connection; only an
                // unreadable body gets a different one.
                if (reply.code != SUCCESS)
                    postIfSet(_onError, reply.code, std::string(kCodeNotVerified));
                else
                    postIfSet(_onSuccess, reply.productId);
            } catch (const std::exception& error) {
                logUnreadable(error);
                postIfSet(_onError, FAILED, std::string(kUnreadable));
            }
        },
        [this, _onError](const net::HttpError&) { postIfSet(_onError, FAILED, std::string(kCodeNotVerified)); });
    return SUCCESS;
}

// Here the identity is tested before readiness, the reverse of checkVerification, and a wallet is
// needed as well, since a redeemed code gives a voucher.
Payment::ErrorCode Payment::Impl::redeemCode(const std::string& _code, RedeemCallback _onSuccess,
                                             ErrorCallback _onError)
{
    if (!hasCloudIdentity())
        return NOT_AVAILABLE;
    if (!m_wallet || !m_initialised)
        return NOT_INITIALIZED;
    if (!_onSuccess || !_onError)
        return INVALID_ARGUMENT;
    ServiceRequest request("codes", "1.0", "redeem", false);
    request.setBody(FormDataBody({{"code", _code}}));
    httpPost(
        m_identity, request,
        [this, _code, _onSuccess, _onError](const net::HttpResponse& _response) {
            try {
                const payment::CodeRedemption reply = payment::readCodeRedemption(_response.body);
                // Each failure reports the code itself in place of a message, so a caller with
                // several redemptions running can tell which one failed. A success without a
                // voucher passes an empty voucher id.
                if (reply.code != SUCCESS)
                    postIfSet(_onError, reply.code, _code);
                else
                    postIfSet(_onSuccess, _code, reply.voucherId);
            } catch (const std::exception& error) {
                logUnreadable(error);
                postIfSet(_onError, FAILED, _code);
            }
        },
        [this, _code, _onError](const net::HttpError&) { postIfSet(_onError, FAILED, _code); });
    return SUCCESS;
}

Payment::ErrorCode Payment::Impl::verifyReward(const std::string& _rewardId, RewardCallback _onSuccess,
                                               ErrorCallback _onError)
{
    if (const ErrorCode refused = checkVerification(_onSuccess && _onError); refused != SUCCESS)
        return refused;
    httpGet(
        m_identity, verification("reward", "id", _rewardId),
        [this, _onSuccess, _onError](const net::HttpResponse& _response) {
            try {
                const payment::RewardVerification reply = payment::readRewardVerification(_response.body);
                // A reached limit counts as success when the reply says how long to wait:
                // "LIMIT_EXCEEDED" with nextAvailable 3600 passes 3600 to the success callback.
                // Without that number nextAvailable is -1 and the error callback gets "Can't
                // verify reward Id: LIMIT_EXCEEDED". An "OK" without it succeeds with -1.
                if (reply.result == "OK" || (reply.result == "LIMIT_EXCEEDED" && reply.nextAvailable >= 0))
                    postIfSet(_onSuccess, reply.id, reply.nextAvailable);
                else
                    postIfSet(_onError, FAILED, "Can't verify reward Id: " + reply.result);
            } catch (const std::exception& error) {
                // The caller receives the exception's own text here, not a fixed message as in
                // verifyCode.
                postIfSet(_onError, FAILED, std::string(error.what()));
            }
        },
        [this, _onError](const net::HttpError& _error) { postIfSet(_onError, FAILED, _error.message); });
    return SUCCESS;
}

// Without an identity and before initialisation this returns NOT_AVAILABLE, where verifyReward
// would return NOT_INITIALIZED. Empty callbacks are not refused; they go on to postIfSet.
Payment::ErrorCode Payment::Impl::sendGift(const std::string& _giftId, const std::string& _targetAccountId,
                                           VoucherCallback _onSuccess, ErrorCallback _onError)
{
    if (!hasCloudIdentity())
        return NOT_AVAILABLE;
    if (!isReady())
        return NOT_INITIALIZED;
    util::JSON body(util::JSON::Object);
    body["id"] = util::JSON(_giftId);
    body["targetAccountId"] = util::JSON(_targetAccountId);
    ServiceRequest request("reward", "1.0", "deliverGift", false);
    request.setBody(JsonBody(body));
    httpPost(
        m_identity, request,
        [this, _onSuccess, _onError](const net::HttpResponse& _response) {
            try {
                const payment::GiftDelivery reply = payment::readGiftDelivery(_response.body);
                // Any other result is itself the error text, so callers can compare it with the
                // service's result names.
                if (reply.result == "OK")
                    postIfSet(_onSuccess, reply.voucherId);
                else
                    postIfSet(_onError, FAILED, reply.result);
            } catch (const std::exception& error) {
                logUnreadable(error);
                postIfSet(_onError, FAILED, std::string(error.what()));
            }
        },
        [this, _onError](const net::HttpError& _error) { postIfSet(_onError, FAILED, _error.message); });
    return SUCCESS;
}

namespace payment {

// The product id is read only after an "OK", so a refusal without one is still a plain FAILED. An
// "OK" without a text product id throws, which verifyCode reports as an unreadable reply.
CodeVerification readCodeVerification(const std::string& _body)
{
    const util::JSON reply = util::JSON::parse(_body);
    CodeVerification answer;
    answer.code = parseResultCode(reply);
    if (answer.code == Payment::SUCCESS)
        answer.productId = reply["productId"].asString();
    return answer;
}

// The voucher is read whatever the result, so a refusal carrying a voucher without a text id
// throws instead of returning FAILED. For redeemCode both end in the same error callback.
CodeRedemption readCodeRedemption(const std::string& _body)
{
    const util::JSON reply = util::JSON::parse(_body);
    return {parseResultCode(reply), parseVoucherId(reply)};
}

// Braced initialisers are evaluated left to right, so a missing "result" throws before the rest is
// read. A missing id becomes an empty string, and the texts are copied out before the parsed reply
// goes away.
RewardVerification readRewardVerification(const std::string& _body)
{
    const util::JSON reply = util::JSON::parse(_body);
    const std::string* id = reply.findString("id");
    return {resultOf(reply), id != nullptr ? *id : std::string(), nextAvailableOf(reply)};
}

// A reply without a voucher gives an empty voucher id. One with a malformed voucher throws even if
// its result was readable, so sendGift then reports the exception's text and not the result.
GiftDelivery readGiftDelivery(const std::string& _body)
{
    const util::JSON reply = util::JSON::parse(_body);
    return {resultOf(reply), parseVoucherId(reply)};
}

} // namespace payment

} // namespace zcs
