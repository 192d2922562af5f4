#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Kelvane::Platform {
class AlertView;
}

namespace Kelvane::Store {

// The game's own products, priced in "en_US" and "de_DE".
std::string DefaultProductsFile();

// Where the store finds its products and keeps the application's receipt.
struct Settings {
    // The products the store sells (format at ReadProducts).
    std::string productsFile = DefaultProductsFile();
    // Which of each product's prices the store answers with.
    std::string locale = "en_US";
    // The receipt, "store_receipt.json", and the unfinished transactions, "store_queue.json",
    // are kept in this folder, so a transaction of a killed run is delivered again.
    std::string dataFolder;
    // The key the store signs each purchase of its receipt with (ReceiptSignature.h), so a
    // backend holding the same key can prove the purchase; none when empty.
    std::string receiptKey;
    // When set, the store itself answers each products request, approves each payment and
    // completes each restore this long after it arrives, on a thread of its own.
    std::optional<std::chrono::milliseconds> approveDelay;
    // The running game: instead of approving a payment on its own, the store asks the player in
    // a dialog (PurchaseConfirmation.h) whether it goes through, fails or is cancelled. Needs the
    // host's main run loop, where the dialog shows.
    bool askToConfirm = false;
};

// One product as the store describes it. The price is a decimal text ("4.99").
struct Product {
    std::string identifier;
    std::string localizedTitle;
    std::string localizedDescription;
    std::string price;
    std::string priceLocale;
    bool consumable = true;
};

// Reads a products file for one locale; a product without a price in that locale is left out.
// Null with the reason in _error when the text is not such a file.
//   {"products": [{"id": "kelvane.gold_pack_1", "title": "Pouch of Gold",
//                  "description": "100 gold", "consumable": true,
//                  "prices": {"en_US": "0.99", "de_DE": "1.09"}}]}
std::optional<std::vector<Product>> ReadProducts(const std::string& _text, const std::string& _locale,
    std::string& _error);

enum class TransactionState { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3, Deferred = 4 };

// Error codes of failed transactions.
constexpr int kErrorUnknown = 0;
constexpr int kErrorPaymentCancelled = 2;

struct Payment {
    std::string productIdentifier;
    std::string applicationUsername;
};

// A transaction in the queue. The identifier is empty while purchasing; a restored one
// names the transaction it restores.
struct Transaction {
    std::string identifier;
    TransactionState state = TransactionState::Purchasing;
    Payment payment;
    int errorCode = kErrorUnknown;
    std::string originalIdentifier;
};

// Answer of a products request.
class ProductsRequestDelegate {
public:
    virtual ~ProductsRequestDelegate() = default;
    virtual void DidReceiveResponse(const std::vector<Product>& _products,
        const std::vector<std::string>& _invalidIdentifiers)
        = 0;
    virtual void DidFail(const std::string& _error) = 0;
};

// The one observer of the payment queue. The store calls it never under its lock: on the
// thread of the call that caused the report, or on the store's own thread for what it does by
// itself (Settings::approveDelay). ShouldAddStorePayment comes only from StartStorePurchase.
class TransactionObserver {
public:
    virtual ~TransactionObserver() = default;
    virtual void UpdatedTransactions(const std::vector<Transaction>& _transactions) = 0;
    // The user bought a product in the store itself; true lets the store place the payment.
    virtual bool ShouldAddStorePayment(const Product& _product) = 0;
    virtual void RestoreCompletedTransactionsFinished() = 0;
    virtual void RestoreCompletedTransactionsFailed(const std::string& _error) = 0;
};

// Our stand-in for the platform's in-app store: product requests answered from a products
// file, the default payment queue with one observer, and the receipt file. The store-side
// operations at the end (the test driver) answer each request and move each transaction on,
// as the user and the store would; with an approval delay the store's own thread does so.
class Store {
public:
    explicit Store(Settings _settings);
    // Stops the approvals still to come.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The process's store, set by the host at start; null without one.
    static Store* GetShared();
    static void SetShared(Store* _store);

    // Product requests: the delegate is answered once, later, by the store side. A started
    // request is answered unless cancelled first; the delegate must outlive either. Cancelling
    // waits for an answer under way on another thread.
    int StartProductsRequest(std::set<std::string> _identifiers, ProductsRequestDelegate* _delegate);
    void CancelProductsRequest(int _request);

    // The payment queue. The observer replaces any earlier one; null removes it.
    void SetObserver(TransactionObserver* _observer);
    bool CanMakePayments() const;
    // Queues a purchasing transaction and reports it.
    void AddPayment(Payment _payment);
    // Removes the transaction; false when no transaction in the queue has that identifier.
    bool FinishTransaction(const std::string& _identifier);
    std::vector<Transaction> GetTransactions() const;
    // Asks for the restorable purchases of the receipt; the store side completes it.
    void RestoreCompletedTransactions();
    std::string GetReceiptPath() const;

    // Store side.
    // Answers every started request from the products file; a file that cannot be read fails them.
    void AnswerProductsRequests();
    void FailProductsRequests(const std::string& _error);
    void SetCanMakePayments(bool _canMakePayments);
    // Moves the oldest purchasing transaction on. Purchased records it in the receipt; Deferred
    // is ask-to-buy, later Approve()d (purchased) or Decline()d (failed, cancelled). False when
    // no transaction waits.
    bool CompletePurchase(TransactionState _state, int _errorCode = kErrorUnknown);
    bool Approve(const std::string& _productIdentifier);
    bool Decline(const std::string& _productIdentifier);
    // Reports a restored transaction for each non-consumable purchase of the receipt, then the
    // end of the restore; false when no restore was asked for.
    bool CompleteRestore();
    bool FailRestore(const std::string& _error);
    // The user buys a product in the store itself. False when the product is unknown.
    bool StartStorePurchase(const std::string& _productIdentifier);
    // Reports the whole queue again, as the store does to an observer at a new start.
    void ReplayQueue();

private:
    struct Request {
        std::set<std::string> identifiers;
        ProductsRequestDelegate* delegate;
    };

    std::optional<std::vector<Product>> LoadProducts(std::string& _error) const;
    // The started requests, for the calling thread to answer once no other thread answers;
    // each is claimed just before its answer, so one cancelled meanwhile is left out. EndAnswers
    // lets the next thread in.
    std::vector<int> TakeRequests();
    std::optional<Request> ClaimRequest(int _request);
    void EndAnswers();
    // Changes the first transaction that passes _match and reports it.
    template <class Match>
    bool Advance(Match _match, TransactionState _state, int _errorCode);
    void Report(const std::vector<Transaction>& _transactions);
    // A write that fails is logged; the queue still holds the purchase.
    void AppendToReceipt(const Transaction& _transaction);
    std::string QueuePath() const;
    // The queue file, else its backup when it is missing or unreadable.
    void LoadQueue();
    // Called under m_mutex after each change of the queue.
    void SaveQueue();
    // Main thread: the dialog whose answer moves on the oldest purchasing transaction of the
    // payment's product; dialogs open and are answered in the order of their payments.
    void AskToConfirm(const Payment& _payment);
    bool AdvanceOldestPurchasing(const std::string& _productIdentifier, TransactionState _state, int _errorCode);
    // Main thread: takes the product's oldest open dialog away unanswered.
    void CloseOldestConfirmation(const std::string& _productIdentifier);
    enum class Work { AnswerRequests, Approve, Restore };
    // Called under m_mutex; does nothing without an approval delay.
    void Schedule(Work _work);
    void RunApprovals();
    std::vector<std::pair<std::string, std::string>> ReadReceiptPurchases() const;

    const Settings m_settings;
    mutable std::mutex m_mutex;
    std::map<int, Request> m_requests;
    int m_nextRequest = 1;
    TransactionObserver* m_observer = nullptr;
    std::vector<Transaction> m_queue;
    static constexpr uint64_t kFirstTransaction = 1000000001;
    uint64_t m_nextTransaction = kFirstTransaction;
    bool m_canMakePayments = true;
    bool m_restoring = false;
    std::multimap<std::chrono::steady_clock::time_point, Work> m_due;
    bool m_stopping = false;
    // The thread calling request delegates; none when no answer is under way.
    std::thread::id m_answeringThread;
    std::condition_variable m_changed;
    std::thread m_approver;
    // Main thread only: the dialogs on screen, and what their posted calls check the store by.
    std::vector<std::pair<std::string, std::shared_ptr<Platform::AlertView>>> m_confirmations;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace Kelvane::Store
