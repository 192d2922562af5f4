/*
 * Plays the part of an app store: it answers product requests, queues payments as transactions,
 * moves them from state to state and keeps the queue and a receipt of purchases as JSON files.
 * Work is done when a caller asks for it or, with an approval delay set, also by a thread that
 * takes it as it falls due. One mutex guards the queue, the requests and the observer pointer, and
 * is released before observers and delegates are called, so they may call back into the store. A
 * transaction stays queued, across runs too, until FinishTransaction removes it.
 */
#include "platform/store/Store.h"

#include "platform/device/DurableFile.h"
#include "platform/log/Log.h"
#include "platform/services/RunLoop.h"
#include "platform/store/PurchaseConfirmation.h"
#include "platform/store/ReceiptSignature.h"
#include "platform/ui/AlertView.h"

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

namespace Kelvane::Store {

namespace {

// Not owned, and null until SetShared is called; whoever sets it must clear it before destroying
// the store.
Store* s_shared = nullptr;

const char* const kReceiptFile = "store_receipt.json";
const char* const kQueueFile = "store_queue.json";
const char* const kBackupSuffix = ".bak";
// Files of ours are small; anything larger is not one of them.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

// Matches the deferred transaction of a product.
auto DeferredOf(const std::string& _productIdentifier)
{
    // The identifier is held by reference, so the matcher must be used up while the caller's
    // string still lives, as it is inside Approve and Decline.
    return [&_productIdentifier](const Transaction& _transaction) {
        return _transaction.state == TransactionState::Deferred
            && _transaction.payment.productIdentifier == _productIdentifier;
    };
}

// The size is checked before the file is opened, so an oversized one is never loaded. A file of
// exactly 1048576 bytes still passes. A missing file already fails at the size.
std::optional<std::string> ReadSmallFile(const std::string& _path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(_path, error);
    if (error || size > kMaxFileSize)
        return std::nullopt;
    std::ifstream in(_path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The reader can refuse a text by returning false or by throwing. Both end here as nothing with
// the reason in _error, so callers need no handler of their own.
std::optional<Json::Value> ParseJson(const std::string& _text, std::string& _error)
{
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    try {
        if (!reader->parse(_text.data(), _text.data() + _text.size(), &root, &_error))
            return std::nullopt;
    } catch (const Json::Exception& exception) {
        // Thrown past the reader's nesting limit.
        _error = exception.what();
        return std::nullopt;
    }
    return root;
}

// One of our files when it is a JSON object holding the named list; nothing when
// it is missing or is not.
std::optional<Json::Value> ReadListFile(const std::string& _path, const char* _list)
{
    const std::optional<std::string> text = ReadSmallFile(_path);
    std::string error;
    std::optional<Json::Value> root = text ? ParseJson(*text, error) : std::nullopt;
    // The object check has to come before the look-up, since JsonCpp does not allow access by name
    // on an array or a number.
    if (!root || !root->isObject() || !(*root)[_list].isArray())
        return std::nullopt;
    return root;
}

// The file, else its backup when the file is missing or unreadable; an unreadable
// file is logged by name.
std::optional<Json::Value> ReadListFileOrBackup(const std::string& _path, const char* _list, const char* _what)
{
    if (std::optional<Json::Value> root = ReadListFile(_path, _list))
        return root;
    // A missing file is normal on a first run and is not logged, and its backup, if there is one,
    // is then used without a message.
    const bool present = std::filesystem::exists(_path);
    if (present)
        Platform::LogError(("Store: unreadable " + std::string(_what) + " " + _path).c_str());
    std::optional<Json::Value> backup = ReadListFile(_path + kBackupSuffix, _list);
    if (backup && present)
        Platform::LogError(("Store: using the backup of " + _path).c_str());
    return backup;
}

// Replaced whole and synced, keeping the old file as the backup when it was
// readable (a damaged file must not replace a good backup); a failure is logged.
void WriteFileWhole(const std::string& _path, const char* _list, const Json::Value& _root)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    const std::string text = Json::writeString(builder, _root);
    std::string error;
    if (!Platform::ReplaceFileDurably(_path, text.data(), text.size(), ReadListFile(_path, _list).has_value(), error))
        Platform::LogError(("Store: " + error).c_str());
}

// A missing member and one of another type both read as empty, so callers have a single case to
// test. The value passed must be an object.
std::string MemberText(const Json::Value& _object, const char* _name)
{
    const Json::Value& value = _object[_name];
    return value.isString() ? value.asString() : std::string();
}

} // namespace

std::string DefaultProductsFile()
{
    return KELVANE_STORE_PRODUCTS;
}

// A fault in the structure refuses the whole list, while a product that merely has no price in the
// locale is left out. One priced only for "en_US" is thus unknown to a "de_DE" store, and a
// request for it reports it as invalid.
std::optional<std::vector<Product>> ReadProducts(const std::string& _text, const std::string& _locale,
    std::string& _error)
{
    const std::optional<Json::Value> root = ParseJson(_text, _error);
    if (!root)
        return std::nullopt;
    if (!root->isObject() || !(*root)["products"].isArray()) {
        _error = "no \"products\" array";
        return std::nullopt;
    }
    std::vector<Product> products;
    for (const Json::Value& entry : (*root)["products"]) {
        if (!entry.isObject()) {
            _error = "a product that is not an object";
            return std::nullopt;
        }
        Product product;
        product.identifier = MemberText(entry, "id");
        if (product.identifier.empty()) {
            _error = "a product without \"id\"";
            return std::nullopt;
        }
        const Json::Value& prices = entry["prices"];
        if (!prices.isObject() || !prices[_locale].isString())
            continue;
        product.price = prices[_locale].asString();
        product.priceLocale = _locale;
        product.localizedTitle = MemberText(entry, "title");
        product.localizedDescription = MemberText(entry, "description");
        // Consumable unless the file says false: a missing member or a text such as "no" counts as
        // true. CompleteRestore brings back only products that are not consumable.
        product.consumable = !entry["consumable"].isBool() || entry["consumable"].asBool();
        products.push_back(std::move(product));
    }
    return products;
}

// The queue is loaded before the identifiers are worked out from it, and the thread starts last
// because it uses both at once. No lock is needed until then, as no other thread knows the store.
Store::Store(Settings _settings)
    : m_settings(std::move(_settings))
{
    LoadQueue();
    // Identifiers go on from the last one of the receipt and the queue, so none repeats across runs.
    const auto after = [this](const std::string& _identifier) {
        // "1000000041" makes the next identifier at least 1000000042. Text without a number reads
        // as 0 and so cannot lower the counter.
        m_nextTransaction = std::max<uint64_t>(m_nextTransaction, std::strtoull(_identifier.c_str(), nullptr, 10) + 1);
    };
    // Both lists are needed: a finished purchase is left only in the receipt, and a restored
    // transaction is only in the queue.
    for (const auto& purchase : ReadReceiptPurchases())
        after(purchase.first);
    for (const Transaction& transaction : m_queue)
        after(transaction.identifier);
    // A new store starts at a random identifier, as a real store's are unique across devices:
    // a backend credits each transaction once.
    if (m_nextTransaction == kFirstTransaction)
        m_nextTransaction += (uint64_t(std::random_device()()) << 16) | (std::random_device()() & 0xFFFF);
    // Without a delay there is no thread, and work waits for calls such as AnswerProductsRequests
    // or CompletePurchase.
    if (m_settings.approveDelay)
        m_approver = std::thread(&Store::RunApprovals, this);
}

// The flag is set under the mutex, so the approval thread cannot miss it between its check and its
// wait. The join lets work under way finish while the members still exist; work not yet due is
// dropped. A callback running on the approval thread must not destroy the store, since a thread
// cannot join itself.
Store::~Store()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_approver.joinable())
        m_approver.join();
}

Store* Store::GetShared()
{
    return s_shared;
}

void Store::SetShared(Store* _store)
{
    s_shared = _store;
}

// Only registers the request; the delegate is called in a later round of answers and must live
// until then or until the request is cancelled. Each request schedules a round, but a round
// answers all that are waiting, so a later one may find nothing to do.
int Store::StartProductsRequest(std::set<std::string> _identifiers, ProductsRequestDelegate* _delegate)
{
    std::lock_guard lock(m_mutex);
    const int request = m_nextRequest++;
    m_requests.emplace(request, Request { std::move(_identifiers), _delegate });
    Schedule(Work::AnswerRequests);
    return request;
}

// Once this returns, the delegate is not called for this request any more and may be destroyed.
// Erasing stops a round from claiming the request, and the wait covers a callback already running
// on another thread. A delegate that cancels from inside its own callback passes straight through,
// since it would otherwise wait for itself. Do not call this while holding a lock that a delegate
// needs.
void Store::CancelProductsRequest(int _request)
{
    std::unique_lock lock(m_mutex);
    m_requests.erase(_request);
    m_changed.wait(lock, [&] {
        return m_answeringThread == std::thread::id() || m_answeringThread == std::this_thread::get_id();
    });
}

void Store::SetObserver(TransactionObserver* _observer)
{
    std::lock_guard lock(m_mutex);
    m_observer = _observer;
}

bool Store::CanMakePayments() const
{
    std::lock_guard lock(m_mutex);
    return m_canMakePayments;
}

// The payment is queued and saved before the observer hears of it, so it outlives a run killed in
// between. Its transaction has no identifier until Advance gives it one.
void Store::AddPayment(Payment _payment)
{
    Transaction transaction;
    transaction.payment = std::move(_payment);
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(transaction);
        SaveQueue();
        // When the player is asked, the answer to the dialog moves the payment on instead of the
        // timer.
        if (!m_settings.askToConfirm)
            Schedule(Work::Approve);
    }
    Report({ transaction });
    if (m_settings.askToConfirm) {
        // Later, as a store's own sheet comes up after the call that asked for it.
        Platform::RunLoop::Main().Post([this, alive = std::weak_ptr<int>(m_alive), payment = transaction.payment] {
            // The store may be gone when the run loop gets here; the weak pointer has then expired
            // and the store must not be touched.
            if (alive.lock())
                AskToConfirm(payment);
        });
    }
}

void Store::AskToConfirm(const Payment& _payment)
{
    // Answered dialogs stay in the list until the next payment clears them out here, so the list
    // does not let go of an alert inside its own callback.
    m_confirmations.erase(std::remove_if(m_confirmations.begin(), m_confirmations.end(),
                              [](const auto& _confirmation) { return !_confirmation.second->IsVisible(); }),
        m_confirmations.end());
    std::string error;
    const std::optional<std::vector<Product>> products = LoadProducts(error);
    // Without a product list this is only a placeholder iterator; the test below checks the list
    // first and never compares it.
    const auto product = products ? std::find_if(products->begin(), products->end(), [&](const Product& _product) {
        return _product.identifier == _payment.productIdentifier;
    })
                                  : std::vector<Product>::const_iterator();
    if (!products || product == products->end()) {
        Platform::LogError(("Store: cannot sell " + _payment.productIdentifier + ": "
            + (products ? std::string("not a product of ") + m_settings.productsFile : error))
                               .c_str());
        // No dialog will come up for this payment, so it has to fail here or it would stay in
        // Purchasing.
        AdvanceOldestPurchasing(_payment.productIdentifier, TransactionState::Failed, kErrorUnknown);
        return;
    }
    // The answer is tied to the product, as the transaction has no identifier yet. With two
    // payments for one product, the first answer given goes to the older one, whichever dialog it
    // came from.
    std::shared_ptr<Platform::AlertView> alert
        = MakePurchaseConfirmation(*product, [this, alive = std::weak_ptr<int>(m_alive),
                                                 productIdentifier = _payment.productIdentifier](PurchaseAnswer _answer) {
              if (!alive.lock())
                  return;
              switch (_answer) {
              case PurchaseAnswer::Buy:
                  AdvanceOldestPurchasing(productIdentifier, TransactionState::Purchased, kErrorUnknown);
                  break;
              case PurchaseAnswer::Fail:
                  AdvanceOldestPurchasing(productIdentifier, TransactionState::Failed, kErrorUnknown);
                  break;
              case PurchaseAnswer::Cancel:
                  // A refused payment and a cancelled one both end as Failed; the error code is
                  // what tells the observer which it was.
                  AdvanceOldestPurchasing(productIdentifier, TransactionState::Failed, kErrorPaymentCancelled);
                  break;
              }
          });
    // Added at the end, so the list is in the order of payment and CloseOldestConfirmation can
    // take the first match.
    m_confirmations.emplace_back(_payment.productIdentifier, alert);
    alert->Show();
}

bool Store::FinishTransaction(const std::string& _identifier)
{
    // Payments still in progress have an empty identifier, so searching for one would remove a
    // payment nobody has handled.
    if (_identifier.empty())
        return false;
    std::lock_guard lock(m_mutex);
    const auto found = std::find_if(m_queue.begin(), m_queue.end(),
        [&](const Transaction& _transaction) { return _transaction.identifier == _identifier; });
    if (found == m_queue.end())
        return false;
    // Only the queue forgets the transaction; a purchase remains in the receipt.
    m_queue.erase(found);
    SaveQueue();
    return true;
}

std::vector<Transaction> Store::GetTransactions() const
{
    std::lock_guard lock(m_mutex);
    return m_queue;
}

// Only marks the restore as asked for. CompleteRestore or FailRestore answers it, and the first of
// them clears the mark, so the other returns false. Asking twice before the answer therefore gives
// one answer.
void Store::RestoreCompletedTransactions()
{
    std::lock_guard lock(m_mutex);
    m_restoring = true;
    Schedule(Work::Restore);
}

std::string Store::GetReceiptPath() const
{
    return (std::filesystem::path(m_settings.dataFolder) / kReceiptFile).string();
}

// Reads the file again at each call, so edits to it take effect without a new store. It takes no
// lock, so callers can load before they lock.
std::optional<std::vector<Product>> Store::LoadProducts(std::string& _error) const
{
    const std::optional<std::string> text = ReadSmallFile(m_settings.productsFile);
    if (!text) {
        _error = "cannot read " + m_settings.productsFile;
        return std::nullopt;
    }
    return ReadProducts(*text, m_settings.locale, _error);
}

// Answers the requests waiting when the round starts. Each is claimed just before its callback, so
// if the delegate of request 1 cancels request 2, that one is skipped. Requests started by a
// callback wait for the next round.
void Store::AnswerProductsRequests()
{
    std::string error;
    const std::optional<std::vector<Product>> products = LoadProducts(error);
    if (!products) {
        Platform::LogError(("Store: products file: " + error).c_str());
        // This runs a complete round of its own, so nothing may be taken before it or ended after
        // it.
        FailProductsRequests(error);
        return;
    }
    for (const int id : TakeRequests()) {
        const std::optional<Request> request = ClaimRequest(id);
        if (!request)
            continue;
        std::vector<Product> found;
        std::vector<std::string> invalid;
        // The identifiers are a set, so each is looked up once and lands in exactly one of the two
        // lists.
        for (const std::string& identifier : request->identifiers) {
            const auto product = std::find_if(products->begin(), products->end(),
                [&](const Product& _product) { return _product.identifier == identifier; });
            if (product == products->end())
                invalid.push_back(identifier);
            else
                found.push_back(*product);
        }
        request->delegate->DidReceiveResponse(found, invalid);
    }
    EndAnswers();
}

void Store::FailProductsRequests(const std::string& _error)
{
    for (const int id : TakeRequests()) {
        if (const std::optional<Request> request = ClaimRequest(id))
            request->delegate->DidFail(_error);
    }
    EndAnswers();
}

// Opens a round of answers: waits until no other is running, then marks this thread as the one
// answering. The requests are listed but stay registered, so they can still be cancelled.
// EndAnswers must follow, or later rounds and cancels from other threads would wait forever.
// Rounds do not nest: a delegate that started one from its callback would wait for itself.
std::vector<int> Store::TakeRequests()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_answeringThread == std::thread::id(); });
    m_answeringThread = std::this_thread::get_id();
    std::vector<int> requests;
    for (const auto& [id, request] : m_requests) {
        (void)request;
        requests.push_back(id);
    }
    return requests;
}

// Takes the request out under the mutex, so it is answered at most once, and gives nothing when it
// was cancelled after being listed.
std::optional<Store::Request> Store::ClaimRequest(int _request)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_requests.find(_request);
    if (found == m_requests.end())
        return std::nullopt;
    Request request = std::move(found->second);
    m_requests.erase(found);
    return request;
}

// An id that names no thread marks that no round is running. The notification wakes those waiting
// in TakeRequests and CancelProductsRequest.
void Store::EndAnswers()
{
    {
        std::lock_guard lock(m_mutex);
        m_answeringThread = std::thread::id();
    }
    m_changed.notify_all();
}

// The caller must hold m_mutex. Work scheduled at second 10 with a delay of 2 seconds falls due at
// second 12; the steady clock keeps that true when the system time is changed.
void Store::Schedule(Work _work)
{
    if (!m_settings.approveDelay)
        return;
    m_due.emplace(std::chrono::steady_clock::now() + *m_settings.approveDelay, _work);
    m_changed.notify_all();
}

// Holds the mutex except while waiting or working. After each wait it starts over from the stop
// flag, because the condition is shared and a wake-up may mean new work, the end of a round or the
// destructor.
void Store::RunApprovals()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (m_due.empty()) {
            m_changed.wait(lock);
            continue;
        }
        const auto due = m_due.begin()->first;
        if (std::chrono::steady_clock::now() < due) {
            // Wakes early when something is scheduled or the store is stopping, and then looks at
            // the earliest entry again.
            m_changed.wait_until(lock, due);
            continue;
        }
        const Work work = m_due.begin()->second;
        m_due.erase(m_due.begin());
        // The work below locks the mutex itself and calls observers and delegates, so it must not
        // be held here.
        lock.unlock();
        switch (work) {
        case Work::AnswerRequests:
            AnswerProductsRequests();
            break;
        case Work::Approve:
            // Each scheduled approval moves one payment, the oldest in progress; if a caller has
            // already completed it and no other is left, nothing happens.
            CompletePurchase(TransactionState::Purchased);
            break;
        case Work::Restore:
            CompleteRestore();
            break;
        }
        lock.lock();
    }
}

void Store::SetCanMakePayments(bool _canMakePayments)
{
    std::lock_guard lock(m_mutex);
    m_canMakePayments = _canMakePayments;
}

// The step behind every change of a queued transaction's state. It takes the first match, which is
// the oldest since payments are added at the end, saves the change and only then tells the
// observer. Without a match it returns false and changes nothing. The matcher runs with the mutex
// held, so it must not call the store.
template <class Match>
bool Store::Advance(Match _match, TransactionState _state, int _errorCode)
{
    Transaction transaction;
    {
        std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_queue.begin(), m_queue.end(), _match);
        if (found == m_queue.end())
            return false;
        // Given once: a deferred transaction that is approved later keeps the identifier it got
        // when it was deferred.
        if (found->identifier.empty())
            found->identifier = std::to_string(m_nextTransaction++);
        found->state = _state;
        found->errorCode = _errorCode;
        transaction = *found;
        // The receipt first: a run killed in between then has the purchase in both or in the receipt only.
        if (_state == TransactionState::Purchased)
            AppendToReceipt(transaction);
        SaveQueue();
    }
    Report({ transaction });
    return true;
}

// Moves on the oldest payment in progress, whatever its product, to the state given.
bool Store::CompletePurchase(TransactionState _state, int _errorCode)
{
    std::optional<std::string> product;
    const bool advanced = Advance(
        [&](const Transaction& _transaction) {
            if (_transaction.state != TransactionState::Purchasing)
                return false;
            // Noted while matching, because Advance only says whether it found one; it is set
            // whenever advanced is true.
            product = _transaction.payment.productIdentifier;
            return true;
        },
        _state, _errorCode);
    // Its dialog has nothing left to answer.
    if (advanced && m_settings.askToConfirm) {
        // Goes through the main run loop whatever thread completed the purchase, as the dialogs
        // are handled there.
        Platform::RunLoop::Main().Post([this, alive = std::weak_ptr<int>(m_alive), product = *product] {
            if (alive.lock())
                CloseOldestConfirmation(product);
        });
    }
    return advanced;
}

bool Store::AdvanceOldestPurchasing(const std::string& _productIdentifier, TransactionState _state, int _errorCode)
{
    return Advance(
        [&](const Transaction& _transaction) {
            return _transaction.state == TransactionState::Purchasing
                && _transaction.payment.productIdentifier == _productIdentifier;
        },
        _state, _errorCode);
}

void Store::CloseOldestConfirmation(const std::string& _productIdentifier)
{
    for (const auto& [product, alert] : m_confirmations) {
        // Dialogs already answered may still be in the list and are passed over.
        if (product == _productIdentifier && alert->IsVisible()) {
            // The delegate goes first: dismissing would otherwise report a cancel, and with a
            // second payment for the same product in progress that one would fail.
            alert->SetDelegate({});
            alert->DismissWithButton(static_cast<int>(PurchaseAnswer::Cancel));
            return;
        }
    }
}

bool Store::Approve(const std::string& _productIdentifier)
{
    return Advance(DeferredOf(_productIdentifier), TransactionState::Purchased, kErrorUnknown);
}

bool Store::Decline(const std::string& _productIdentifier)
{
    return Advance(DeferredOf(_productIdentifier), TransactionState::Failed, kErrorPaymentCancelled);
}

// Queues a new transaction for each purchase in the receipt that can be restored, and returns
// false when no restore was asked for.
bool Store::CompleteRestore()
{
    std::string error;
    const std::optional<std::vector<Product>> products = LoadProducts(error);
    std::vector<Transaction> restored;
    TransactionObserver* observer = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!m_restoring)
            return false;
        m_restoring = false;
        for (const auto& [original, productIdentifier] : ReadReceiptPurchases()) {
            // Clang 14 cannot capture a structured binding in a lambda.
            const auto& identifier = productIdentifier;
            // Counts as consumable unless the product list says otherwise. With an unreadable
            // list, or for a product no longer in it, nothing is restored, yet the restore still
            // ends as finished.
            const bool consumable = !products
                || std::none_of(products->begin(), products->end(), [&](const Product& _product) {
                       return _product.identifier == identifier && !_product.consumable;
                   });
            if (consumable)
                continue;
            Transaction transaction;
            // The restored transaction gets an identifier of its own and names the purchase it
            // came from separately. It is not added to the receipt, so restoring again does not
            // multiply the purchases there.
            transaction.identifier = std::to_string(m_nextTransaction++);
            transaction.state = TransactionState::Restored;
            transaction.payment.productIdentifier = productIdentifier;
            transaction.originalIdentifier = original;
            m_queue.push_back(transaction);
            restored.push_back(std::move(transaction));
        }
        if (!restored.empty())
            SaveQueue();
        observer = m_observer;
    }
    // The transactions are reported before the end of the restore, which is reported even when
    // there were none.
    if (!restored.empty())
        Report(restored);
    if (observer)
        observer->RestoreCompletedTransactionsFinished();
    return true;
}

bool Store::FailRestore(const std::string& _error)
{
    TransactionObserver* observer = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!m_restoring)
            return false;
        m_restoring = false;
        observer = m_observer;
    }
    if (observer)
        observer->RestoreCompletedTransactionsFailed(_error);
    return true;
}

// True means the product exists, not that it is being bought; that is for the observer to decide,
// and without one no payment is made.
bool Store::StartStorePurchase(const std::string& _productIdentifier)
{
    std::string error;
    const std::optional<std::vector<Product>> products = LoadProducts(error);
    if (!products)
        return false;
    const auto product = std::find_if(products->begin(), products->end(),
        [&](const Product& _product) { return _product.identifier == _productIdentifier; });
    if (product == products->end())
        return false;
    TransactionObserver* observer = nullptr;
    {
        std::lock_guard lock(m_mutex);
        observer = m_observer;
    }
    // Called without the mutex, which AddPayment takes itself.
    if (observer && observer->ShouldAddStorePayment(*product))
        AddPayment(Payment { product->identifier, std::string() });
    return true;
}

// Lets an observer set after the start hear of transactions left by an earlier run. An empty queue
// is reported as an empty list.
void Store::ReplayQueue()
{
    Report(GetTransactions());
}

// The observer is called on the thread that made the change, which is the approval thread for
// scheduled work.
void Store::Report(const std::vector<Transaction>& _transactions)
{
    TransactionObserver* observer = nullptr;
    {
        std::lock_guard lock(m_mutex);
        observer = m_observer;
    }
    if (observer)
        observer->UpdatedTransactions(_transactions);
}

// The receipt: {"purchases": [{"transactionId": "1000000001", "productId": "kelvane.gold_pack_1",
// "signature": "<64 hexadecimal digits>"}]}, each purchase signed with the receipt key (none without one).
std::vector<std::pair<std::string, std::string>> Store::ReadReceiptPurchases() const
{
    std::vector<std::pair<std::string, std::string>> purchases;
    const std::optional<Json::Value> root = ReadListFileOrBackup(GetReceiptPath(), "purchases", "receipt");
    if (!root)
        return purchases;
    // An entry without both identifiers is passed over, and the rest still count.
    for (const Json::Value& entry : (*root)["purchases"]) {
        if (!entry.isObject())
            continue;
        std::string identifier = MemberText(entry, "transactionId");
        std::string product = MemberText(entry, "productId");
        if (!identifier.empty() && !product.empty())
            purchases.emplace_back(std::move(identifier), std::move(product));
    }
    return purchases;
}

// Called by Advance with the mutex held, so two purchases cannot both read the old list and lose
// one of them.
void Store::AppendToReceipt(const Transaction& _transaction)
{
    // The purchases already there keep the signatures they have: signing them again would sign
    // whatever the file was made to hold.
    std::optional<Json::Value> root = ReadListFileOrBackup(GetReceiptPath(), "purchases", "receipt");
    // With neither the file nor its backup readable, the receipt starts again with this purchase
    // alone.
    if (!root) {
        root = Json::Value(Json::objectValue);
        (*root)["purchases"] = Json::Value(Json::arrayValue);
    }
    Json::Value entry;
    entry["transactionId"] = _transaction.identifier;
    entry["productId"] = _transaction.payment.productIdentifier;
    if (!m_settings.receiptKey.empty())
        entry["signature"]
            = SignPurchase(m_settings.receiptKey, _transaction.identifier, _transaction.payment.productIdentifier);
    (*root)["purchases"].append(entry);
    WriteFileWhole(GetReceiptPath(), "purchases", *root);
}

// The queue: {"transactions": [{"id": "1000000001", "state": 1, "productId": "kelvane.gold_pack_1",
// "applicationUsername": "...", "errorCode": 0, "originalId": ""}]}
std::string Store::QueuePath() const
{
    return (std::filesystem::path(m_settings.dataFolder) / kQueueFile).string();
}

void Store::LoadQueue()
{
    const std::string path = QueuePath();
    const std::optional<Json::Value> root = ReadListFileOrBackup(path, "transactions", "queue");
    if (!root)
        return;
    for (const Json::Value& entry : (*root)["transactions"]) {
        // An entry that is not an object gets a null state, which the test below refuses before
        // anything else is looked up in it.
        const Json::Value& state = entry.isObject() ? entry["state"] : Json::Value();
        // The range keeps the cast below within the states SaveQueue writes. A bad entry costs
        // only itself, not the queue.
        if (!state.isInt() || state.asInt() < 0 || state.asInt() > 4 || MemberText(entry, "productId").empty()) {
            Platform::LogError(("Store: skipped a transaction of " + path).c_str());
            continue;
        }
        Transaction transaction;
        // May be empty: a payment saved while still in progress had no identifier.
        transaction.identifier = MemberText(entry, "id");
        transaction.state = static_cast<TransactionState>(state.asInt());
        transaction.payment.productIdentifier = MemberText(entry, "productId");
        transaction.payment.applicationUsername = MemberText(entry, "applicationUsername");
        transaction.errorCode = entry["errorCode"].isInt() ? entry["errorCode"].asInt() : kErrorUnknown;
        transaction.originalIdentifier = MemberText(entry, "originalId");
        m_queue.push_back(std::move(transaction));
    }
}

// Writes the whole queue at every change; the caller must hold the mutex. The member names must
// match those LoadQueue reads, and states are stored as numbers, so renumbering TransactionState
// would change the meaning of saved queues.
void Store::SaveQueue()
{
    Json::Value root(Json::objectValue);
    // A reference into the root, so what is appended below lands in the document that is written.
    Json::Value& transactions = root["transactions"] = Json::Value(Json::arrayValue);
    for (const Transaction& transaction : m_queue) {
        Json::Value entry;
        entry["id"] = transaction.identifier;
        entry["state"] = static_cast<int>(transaction.state);
        entry["productId"] = transaction.payment.productIdentifier;
        entry["applicationUsername"] = transaction.payment.applicationUsername;
        entry["errorCode"] = transaction.errorCode;
        entry["originalId"] = transaction.originalIdentifier;
        transactions.append(entry);
    }
    WriteFileWhole(QueuePath(), "transactions", root);
}

} // namespace Kelvane::Store
