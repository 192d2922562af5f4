/*
 * Checks purchases on the threads of its own dispatcher and hands each verdict to the host as a
 * hook. Queued hooks are registered under an owner address, by which the destructor removes them.
 */
#include "zcs/payment/LocalPurchaseHandler.h"

#include "tarnel/modules/lang/Log.h"
#include "zcs/core/HostHooks.h"
#include "zcs/core/TaskDispatcher.h"
#include "zcs/payment/PaymentProvider.h"
#include "zcs/payment/PaymentProviderFactory.h"
#include "zcs/payment/PaymentTransaction.h"

namespace zcs::payment {

namespace {

const char* const kLocalPurchaseHandlerTag = "LocalPurchaseHandler";
constexpr uint64_t kMaxThreads = 3;
constexpr uint64_t kCoreThreads = 1;

} // namespace

LocalPurchaseHandler::LocalPurchaseHandler()
    : m_hookOwner(std::make_shared<const char>('\0')),
      m_dispatcher(std::make_unique<TaskDispatcher>(true, false, kMaxThreads, kCoreThreads))
{
}

LocalPurchaseHandler::~LocalPurchaseHandler()
{
    {
        // Flag and hook removal share the lock with the posting in validateTransaction: a check
        // either posts before this and is removed, or sees the flag and posts nothing.
        lang::MutexLock guard(m_lock);
        m_disposed = true;
        core::removeHooks(m_hookOwner.get());
        m_dispatcher->clear();
    }
    // Done outside the lock, because a running check needs it to finish; holding it here would
    // block both.
    m_dispatcher.reset(); // waits for the running checks
}

void LocalPurchaseHandler::validate(const std::shared_ptr<PaymentTransaction>& _transaction, Completion _completion)
{
    // The raw this is valid in the task because the destructor waits for running tasks.
    m_dispatcher->enqueue([this, _transaction, _completion] { validateTransaction(_transaction, _completion); });
}

void LocalPurchaseHandler::validateTransaction(const std::shared_ptr<PaymentTransaction>& _transaction,
                                               const Completion& _completion)
{
    const std::shared_ptr<PaymentProvider> provider = getPaymentProvider(_transaction->getProvider(), nullptr);
    TransactionStatus verdict = TRANSACTION_VALID;
    if (!provider || !provider->isTransactionValid(*_transaction)) {
        verdict = TRANSACTION_INVALID;
        TARNEL_LOG(kLocalPurchaseHandlerTag, lang::log::Error, "provider '%s' not found", _transaction->getProvider().c_str());
    }
    lang::MutexLock guard(m_lock);
    if (m_disposed)
        return;
    // Capturing the owner keeps its address in use while the hook exists.
    core::postHook(m_hookOwner.get(), [owner = m_hookOwner, _transaction, _completion, verdict] {
        _completion(_transaction, verdict);
    });
}

} // namespace zcs::payment
