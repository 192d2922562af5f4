// The payment service's life over the cloud payment and the operations that start
// cloud work; the handle getters are in PaymentHandles.cpp.
#include "crosslane/Hivelet/HiveletPaymentServiceCpp.h"

#include "crosslane/Hivelet/HiveletPlatformCpp.h"
#include "crosslane/Hivelet/PaymentCells.h"
#include "crosslane/Hivelet/PromotedInAppPurchaseService.h"
#include "engine/Core/Assert.h"
#include "zcs/payment/Payment.h"
#include "zcs/session/Session.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace Kelvane::Crosslane_Legacy::Hivelet {

namespace {

const char* const kPaymentServiceSource = "Crosslane/Hivelet/HiveletPaymentServiceCpp";
// A failed or refused initialisation is tried again this long after the previous attempt began.
constexpr float kInitialiseRetryMs = 15000.0f;

// The signals carry plain numbers, so listeners compare against the enum's values: Waiting goes
// out as 4.
int32_t StateOf(PaymentEventState _state)
{
    return static_cast<int32_t>(_state);
}

// The cloud payment's answer; it never exceeds 6 here.
PaymentCallResult ClampedResult(zcs::Payment::ErrorCode _code)
{
    // The codes share their numbers with PaymentCallResult, so 4 stays Busy, while a larger code
    // such as 9 becomes 6, CallFailed.
    return static_cast<PaymentCallResult>(std::min<int32_t>(_code, 6));
}

// Emits the purchase with a handle of its own copy, valid during the emission.
void EmitPurchase(Signal2<int32_t, void*>& _signal, PaymentEventState _state, const zcs::Payment::Info& _info)
{
    // The cell and its copy die when this function returns; a listener has to read what it needs
    // before then.
    PaymentPurchaseCell cell{std::make_unique<zcs::Payment::Info>(_info)};
    _signal.Emit(StateOf(_state), &cell);
}

void EmitResult(Signal2<int32_t, void*>& _signal, PaymentEventState _state, int32_t _code,
                const std::string& _message)
{
    PaymentResult result{_code, _message};
    _signal.Emit(StateOf(_state), &result);
}

// The texts of the restore's end: a place that holds the characters.
void EmitRestoreText(Signal2<int32_t, void*>& _signal, PaymentEventState _state, const std::string& _text)
{
    // The data is the address of this local pointer, so a listener dereferences once to reach the
    // characters, which belong to _text.
    const char* characters = _text.c_str();
    _signal.Emit(StateOf(_state), &characters);
}

// A purchase update outside the game's own purchase calls (a purchase of an earlier
// run, one the store itself started): settled outcomes only, by what became of it.
std::optional<PaymentEventState> StateOfUpdate(const zcs::Payment::Info& _info)
{
    // Interim states, a purchase waiting for its proof among them, fall to the default and give no
    // outcome, so nothing is emitted for them. A restored purchase counts as succeeded.
    switch (_info.getStatus()) {
    case zcs::payment::PURCHASE_SUCCEEDED:
    case zcs::payment::PURCHASE_RESTORED:
        return PaymentEventState::Succeeded;
    case zcs::payment::PURCHASE_FAILED:
        return PaymentEventState::Failed;
    case zcs::payment::PURCHASE_CANCELED:
        return PaymentEventState::Cancelled;
    default:
        return std::nullopt;
    }
}

} // namespace

// The countdown starts full, so update makes no attempt of its own during the first 15 seconds and
// leaves that time to a caller's Start.
HiveletPaymentServiceCpp::HiveletPaymentServiceCpp(int32_t _catalogBackend, const std::string& _applicationId,
                                                   const std::string& _secondText)
    : HiveletPaymentService(_catalogBackend, _applicationId, _secondText)
    , m_countdownMs(kInitialiseRetryMs)
{
}

HiveletPaymentServiceCpp::~HiveletPaymentServiceCpp()
{
    // Released by hand while the members that Guarded callbacks read still exist. reset() nulls
    // m_payment before deleting the object, so a callback fired during its teardown finds no
    // payment and returns.
    m_promoted.reset();
    m_payment.reset();
    m_retired.clear();
}

// Wraps a callback so that it runs only for the cloud payment it was made for. The generation is
// copied when the wrapper is made: one made at 3 does nothing once DropPayment has raised the
// member to 4. The return type is deduced, so this definition has to stand before its uses.
template <class Function>
auto HiveletPaymentServiceCpp::Guarded(Function _function)
{
    return [this, generation = m_generation, function = std::move(_function)](const auto&... _values) {
        // The null check covers the time after a drop, and the generation covers a new payment
        // that has since taken the old one's place.
        if (!m_payment || generation != m_generation)
            return;
        // Counts the callbacks on the stack, nested ones included; DropPayment and update read it
        // to learn whether a cloud payment may be deleted.
        ++m_callbacksRunning;
        function(_values...);
        --m_callbacksRunning;
    };
}

void HiveletPaymentServiceCpp::update(float _frameTimeMs)
{
    // With no callback running, no retired payment can still have its own code on the stack, so
    // they can be deleted here.
    if (m_callbacksRunning == 0)
        m_retired.clear();
    if (IsInitialised())
        return;
    m_countdownMs -= _frameTimeMs;
    // The delay counts from the start of an attempt. One that fails after 4 seconds is followed by
    // the next at 15 seconds; one that fails after 20 seconds has used up its delay, and the next
    // update starts again.
    if (m_countdownMs > 0.0f)
        return;
    if (IsInitialising()) {
        // Checked again every frame until the running attempt ends.
        m_countdownMs = -1.0f;
        return;
    }
    // Refilled before Start because Initialise can refuse before it sets the countdown itself, for
    // example without a session; otherwise such a refusal would be repeated every frame.
    m_countdownMs = kInitialiseRetryMs;
    Start();
}

// The one way to let go of the cloud payment outside the destructor. Afterwards m_payment is null,
// so Initialise is possible again at once, even from inside a callback.
void HiveletPaymentServiceCpp::DropPayment()
{
    if (!m_payment)
        return;
    // Silences the wrappers already handed out, including those whose outcome is still due.
    ++m_generation;
    // A running callback was called by the payment being dropped, and deleting it now would pull
    // the object from under its own code. It waits in m_retired for an update with no callback
    // running.
    if (m_callbacksRunning > 0)
        m_retired.push_back(std::move(m_payment));
    else
        m_payment.reset();
}

// Shared by both ways of initialising; m_payment must be set. m_promoted may be null, and then no
// handler for promoted purchases is passed.
PaymentCallResult HiveletPaymentServiceCpp::InitialiseCloudPayment()
{
    // Raised before the wrappers below are made, so that they carry the new number.
    ++m_generation;
    // The store holds the purchases it promotes for an answer only while someone hears of them.
    zcs::Payment::ExternalPurchaseHandler promoted;
    if (m_promoted)
        promoted = Guarded([this](const zcs::Payment::Product&, const std::string& _text) {
            // Tested again because this runs later, when the service may have changed since the
            // handler was made.
            if (m_promoted)
                m_promoted->OnPromotedPurchase(_text);
        });
    return ClampedResult(m_payment->initialize(
        Guarded([this](const std::string& _text) { OnPaymentInitSuccess(_text); }),
        Guarded([this](zcs::Payment::ErrorCode _code, const std::string& _text) { OnPaymentInitError(_code, _text); }),
        Guarded([this](const zcs::Payment::Info& _info) {
            // Reports purchases that no call of Purchase is listening for, on the same signal as
            // those that have one.
            if (const std::optional<PaymentEventState> state = StateOfUpdate(_info))
                EmitPurchase(PurchaseSignal, *state, _info);
        }),
        std::move(promoted)));
}

// Leaves the initialising flag to the caller, who must raise it first: the outcome callbacks
// assert it. Start does so and lowers it again on any answer but Started.
PaymentCallResult HiveletPaymentServiceCpp::Initialise(int32_t _catalogBackend, const std::string& _applicationId,
                                                       const std::string& _secondText)
{
    if (m_payment)
        return PaymentCallResult::CallFailed;
    if (!zcs::Payment::isSupported())
        return PaymentCallResult::NotReady;
    const std::shared_ptr<zcs::Session> identity = HiveletPlatformCpp::GetIdentity();
    // The session may arrive later; nothing has been made yet, so a retry begins from the same
    // state.
    if (!identity)
        return PaymentCallResult::CallFailed;
    m_countdownMs = kInitialiseRetryMs;
    PaymentCallResult result = PaymentCallResult::CallFailed;
    try {
        // Only 1 selects the server catalog; 0, or any other number, gives the provider's.
        const zcs::Payment::CatalogBackend backend =
            _catalogBackend == 1 ? zcs::Payment::SERVER_CATALOG : zcs::Payment::PROVIDER_CATALOG;
        m_payment = std::make_unique<zcs::Payment>(identity, backend, _applicationId, _secondText, true);
        // A new one, not a started one over the same cloud payment: that would be answered
        // busy and, once initialised, take the purchase updates from this service.
        m_promoted = std::make_unique<PromotedInAppPurchaseService>();
        result = InitialiseCloudPayment();
    } catch (const std::exception&) {
        result = PaymentCallResult::CallFailed;
    }
    // A cloud payment that did not start would refuse every retry; the next one makes it anew.
    if (result != PaymentCallResult::Started)
        DropPayment();
    return result;
}

// Needs no session and makes no promoted-purchase service: one left from an earlier Initialise is
// used again, otherwise there is none. Both texts go straight to the cloud payment's constructor.
PaymentCallResult HiveletPaymentServiceCpp::InitialiseLocal(const std::string& _localCatalog,
                                                            const std::string& _providerName)
{
    if (m_payment)
        return PaymentCallResult::CallFailed;
    if (!zcs::Payment::isSupported())
        return PaymentCallResult::NotReady;
    PaymentCallResult result = PaymentCallResult::CallFailed;
    try {
        m_payment = std::make_unique<zcs::Payment>(_localCatalog, _providerName);
        result = InitialiseCloudPayment();
    } catch (const std::exception&) {
        result = PaymentCallResult::CallFailed;
    }
    // Also reached when the constructor threw; m_payment is then still null and DropPayment does
    // nothing.
    if (result != PaymentCallResult::Started)
        DropPayment();
    return result;
}

void HiveletPaymentServiceCpp::OnPaymentInitSuccess(const std::string& _text)
{
    KELVANE_ASSERT(IsInitialising(), kPaymentServiceSource);
    // The flag and the promoted-purchase service are brought up to date before the signal, so
    // listeners see the finished state.
    SetInitialising(false);
    if (m_promoted)
        m_promoted->OnInitialised();
    // On success the data is a std::string, on failure a PaymentResult, so a listener has to look
    // at the state before it casts. The copy is needed because the signal takes a non-const
    // pointer.
    std::string text = _text;
    InitialisationSignal.Emit(StateOf(PaymentEventState::Succeeded), &text);
}

void HiveletPaymentServiceCpp::OnPaymentInitError(int32_t _code, const std::string& _text)
{
    // Dropped first, so that a listener may call Initialise from the signal without being refused
    // for a payment that still exists. This runs inside a guarded callback, so the payment is
    // retired rather than deleted and stays alive while its call unwinds.
    DropPayment();
    KELVANE_ASSERT(IsInitialising(), kPaymentServiceSource);
    SetInitialising(false);
    if (m_promoted)
        m_promoted->OnInitialisationFailed();
    EmitResult(InitialisationSignal, PaymentEventState::Failed, _code, _text);
}

// Emits nothing, and outcomes still due are silenced by the new generation. The promoted-purchase
// service stays. If update keeps being called, its countdown runs on and it starts a new attempt
// when the time is up.
void HiveletPaymentServiceCpp::Shutdown()
{
    SetInitialising(false);
    DropPayment();
}

PaymentCallResult HiveletPaymentServiceCpp::RestorePurchases()
{
    // A store without restore support is refused here, so no RestoreSignal follows.
    if (!m_payment || (m_payment->getFlags() & zcs::Payment::FLAG_RESTORE_SUPPORTED) == 0)
        return PaymentCallResult::CallFailed;
    try {
        return ClampedResult(m_payment->restorePurchases(
            Guarded([this](const std::string& _text) {
                EmitRestoreText(RestoreSignal, PaymentEventState::Succeeded, _text);
            }),
            Guarded([this](zcs::Payment::ErrorCode, const std::string& _text) {
                EmitRestoreText(RestoreSignal, PaymentEventState::Failed, _text);
            }),
            Guarded([this](const zcs::Payment::Info& _info) {
                // Cancelled is used for its number here: on this signal 2 announces one restored
                // purchase, not a cancellation.
                EmitPurchase(RestoreSignal, PaymentEventState::Cancelled, _info);
            })));
    } catch (const std::exception&) {
        return PaymentCallResult::CallFailed;
    }
}

PaymentCallResult HiveletPaymentServiceCpp::FetchCatalog()
{
    if (!m_payment)
        return PaymentCallResult::CallFailed;
    try {
        // The reloaded catalog is read with GetProducts; nothing is reported.
        return ClampedResult(m_payment->fetchCatalog(nullptr, nullptr));
    } catch (const std::exception&) {
        return PaymentCallResult::CallFailed;
    }
}

// Both outcomes carry a PaymentResult, so a listener can cast the data before looking at the
// state.
PaymentCallResult HiveletPaymentServiceCpp::FetchWallet()
{
    if (!m_payment)
        return PaymentCallResult::CallFailed;
    try {
        return ClampedResult(m_payment->fetchWallet(
            Guarded([this](const std::string& _text) {
                EmitResult(WalletSignal, PaymentEventState::Succeeded, 0, _text);
            }),
            Guarded([this](zcs::Payment::ErrorCode _code, const std::string& _message) {
                EmitResult(WalletSignal, PaymentEventState::Failed, _code, _message);
            })));
    } catch (const std::exception&) {
        return PaymentCallResult::CallFailed;
    }
}

PurchaseCallResult HiveletPaymentServiceCpp::Purchase(const std::string& _productId)
{
    // The empty braces give CallFailed and an empty transaction id; an unknown product and an
    // exception answer the same way.
    if (!m_payment)
        return {};
    try {
        const std::vector<zcs::Payment::Product>& catalog = m_payment->getCatalog();
        // The id has to match exactly, and the first match wins. The catalog is empty of use
        // before it is loaded, so an id missing from it is refused without asking the store.
        const auto product = std::find_if(catalog.begin(), catalog.end(), [&](const zcs::Payment::Product& _product) {
            return _product.getProductId() == _productId;
        });
        if (product == catalog.end())
            return {};
        PurchaseCallResult call;
        call.result = ClampedResult(m_payment->purchaseProduct(
            *product,
            Guarded([this](const zcs::Payment::Info& _info) {
                EmitPurchase(PurchaseSignal, PaymentEventState::Succeeded, _info);
            }),
            Guarded([this](zcs::Payment::ErrorCode _code, const zcs::Payment::Info& _info) {
                // A cancelled purchase arrives as an error; it is split off by its code so that
                // the game gets 2 instead of 1.
                EmitPurchase(PurchaseSignal,
                             _code == zcs::Payment::CANCELLED ? PaymentEventState::Cancelled : PaymentEventState::Failed,
                             _info);
            }),
            call.transactionId,
            // Of the interim updates only a paid purchase waiting for its proof reaches the
            // game, so that the player hears it is paid; none reaches the pending-purchase
            // road, which would report it as an outcome.
            Guarded([this](const zcs::Payment::Info& _info) {
                if (_info.getStatus() == zcs::payment::PURCHASE_WAITING)
                    EmitPurchase(PurchaseSignal, PaymentEventState::Waiting, _info);
            })));
        return call;
    } catch (const std::exception&) {
        return {};
    }
}

PaymentCallResult HiveletPaymentServiceCpp::ConsumeVoucher(const std::string& _voucherId)
{
    if (!m_payment)
        return PaymentCallResult::CallFailed;
    try {
        // The list is this function's own, which keeps the found voucher valid through the call
        // below. An id that is not in the wallet is refused at once, without a signal.
        const std::vector<zcs::Payment::Voucher> vouchers = m_payment->getVouchers();
        const auto voucher = std::find_if(vouchers.begin(), vouchers.end(), [&](const zcs::Payment::Voucher& _voucher) {
            return _voucher.getId() == _voucherId;
        });
        if (voucher == vouchers.end())
            return PaymentCallResult::CallFailed;
        return ClampedResult(m_payment->consumeVoucher(
            *voucher,
            Guarded([this](const std::string& _text) {
                EmitResult(ConsumeSignal, PaymentEventState::Succeeded, 0, _text);
            }),
            Guarded([this](zcs::Payment::ErrorCode _code, const std::string& _message) {
                EmitResult(ConsumeSignal, PaymentEventState::Failed, _code, _message);
            })));
    } catch (const std::exception&) {
        return PaymentCallResult::CallFailed;
    }
}

PaymentCallResult HiveletPaymentServiceCpp::RedeemCode(const std::string& _code)
{
    if (!m_payment)
        return PaymentCallResult::CallFailed;
    try {
        return ClampedResult(m_payment->redeemCode(
            _code,
            Guarded([this](const std::string&, const std::string&) {
                // The two texts of the success callback are not passed on; the null data means a
                // listener must not read it in state 3.
                RedeemCodeSignal.Emit(StateOf(PaymentEventState::Succeeded), nullptr);
            }),
            Guarded([this](zcs::Payment::ErrorCode _error, const std::string& _message) {
                EmitResult(RedeemCodeSignal, PaymentEventState::Failed, _error, _message);
            })));
    } catch (const std::exception&) {
        return PaymentCallResult::CallFailed;
    }
}

PaymentCallResult HiveletPaymentServiceCpp::DeliverGift(const std::string& _voucherId,
                                                        const std::string& _targetAccountId)
{
    if (!m_payment)
        return PaymentCallResult::CallFailed;
    try {
        // Unlike ConsumeVoucher, this hands the id on without looking it up in the wallet, so
        // judging an unknown id is left to the cloud payment.
        return ClampedResult(m_payment->sendGift(
            _voucherId, _targetAccountId,
            Guarded([this](const std::string& _text) {
                EmitResult(DeliverGiftSignal, PaymentEventState::Succeeded, 0, _text);
            }),
            Guarded([this](zcs::Payment::ErrorCode _code, const std::string& _message) {
                EmitResult(DeliverGiftSignal, PaymentEventState::Failed, _code, _message);
            })));
    } catch (const std::exception&) {
        return PaymentCallResult::CallFailed;
    }
}

PaymentCallResult HiveletPaymentServiceCpp::VerifyCode(const std::string& _code)
{
    if (!m_payment)
        return PaymentCallResult::CallFailed;
    try {
        return ClampedResult(m_payment->verifyCode(
            _code,
            Guarded([this](const std::string& _productId) {
                // A copy for the signal's non-const pointer; it lasts until the emission ends.
                std::string text = _productId;
                VerifyCodeSignal.Emit(StateOf(PaymentEventState::Succeeded), &text);
            }),
            Guarded([this](zcs::Payment::ErrorCode _error, const std::string& _message) {
                EmitResult(VerifyCodeSignal, PaymentEventState::Failed, _error, _message);
            })));
    } catch (const std::exception&) {
        return PaymentCallResult::CallFailed;
    }
}

PaymentCallResult HiveletPaymentServiceCpp::VerifyReward(const std::string& _rewardId)
{
    if (!m_payment)
        return PaymentCallResult::CallFailed;
    try {
        return ClampedResult(m_payment->verifyReward(
            _rewardId,
            Guarded([this](const std::string& _id, int32_t _value) {
                // Both outcomes use one struct. Success with id "daily" and value 50 gives code 0,
                // value 50, result "daily" and an empty message; failure fills code and message
                // instead.
                RewardResult result{0, _value, _id, std::string()};
                VerifyRewardSignal.Emit(StateOf(PaymentEventState::Succeeded), &result);
            }),
            Guarded([this](zcs::Payment::ErrorCode _code, const std::string& _message) {
                RewardResult result{_code, 0, std::string(), _message};
                VerifyRewardSignal.Emit(StateOf(PaymentEventState::Failed), &result);
            })));
    } catch (const std::exception&) {
        return PaymentCallResult::CallFailed;
    }
}

bool HiveletPaymentServiceCpp::IsPaymentSupported()
{
    // Asks the class, not an instance, so the answer is available before Initialise.
    return zcs::Payment::isSupported();
}

bool HiveletPaymentServiceCpp::IsPaymentEnabled()
{
    try {
        // A query that throws counts as not enabled.
        return m_payment && m_payment->isEnabled();
    } catch (const std::exception&) {
        return false;
    }
}

bool HiveletPaymentServiceCpp::IsInitialised()
{
    // Turns false as soon as the payment is dropped, which sets update's countdown going again.
    return m_payment && m_payment->isInitialized();
}

int32_t HiveletPaymentServiceCpp::GetPaymentFlags()
{
    // -1 has every bit set, so a caller must compare with it before testing single flags.
    return m_payment ? static_cast<int32_t>(m_payment->getFlags()) : -1;
}

PaymentCallResult HiveletPaymentServiceCpp::CompletePromotedPurchase(const std::string& _message, bool _continue)
{
    if (!m_payment)
        return PaymentCallResult::CallFailed;
    try {
        // Not clamped like the other operations: anything but success becomes CallFailed, so a
        // code of 4 is not reported as Busy.
        return m_payment->completeExternalPurchase(_message, _continue) == zcs::Payment::SUCCESS
                   ? PaymentCallResult::Started
                   : PaymentCallResult::CallFailed;
    } catch (const std::exception&) {
        return PaymentCallResult::CallFailed;
    }
}

PromotedInAppPurchaseService* HiveletPaymentServiceCpp::GetPromotedInAppPurchaseService()
{
    // The service keeps ownership. A later Initialise that gets as far as making a new one deletes
    // this one, so the pointer should be asked for again rather than kept.
    return m_promoted.get();
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
