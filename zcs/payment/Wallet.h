#pragma once
#include "zcs/payment/Voucher.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zcs {

class IdentitySessionBase;

namespace core {
class AsyncServiceBase;
}

// The player's vouchers at the backend's wallet ("wallet" 3.0) for one payment
// provider: it reads them and consumes them there, one consume request at a time
// (the others wait in order; a consume the backend could not handle goes out again
// 30 seconds later). The ids of vouchers whose consumption began and is not settled
// stay in the platform registry across restarts, and those vouchers are left out of
// every list the wallet reads. Requests go through the owning service, which must
// outlive the wallet; replies are read and every callback runs on the host's
// thread, and nothing runs once the wallet is gone.
class Wallet {
public:
    using VoucherList = std::vector<Payment::Voucher>;
    using FetchCallback = std::function<void(const VoucherList&)>;
    using ConsumeCallback = std::function<void(const std::string&, const VoucherList&)>;
    // A code of the error table (500, -1, -2, -4, -5) and a message.
    using ErrorCallback = std::function<void(int, const std::string&)>;

    Wallet(const std::shared_ptr<IdentitySessionBase>& _identity, const std::string& _provider,
           core::AsyncServiceBase& _service);
    ~Wallet();
    Wallet(const Wallet&) = delete;
    Wallet& operator=(const Wallet&) = delete;

    // Reads the vouchers; exactly one callback runs (none when it is empty). A reply
    // without a "vouchers" array succeeds and keeps the list.
    void fetch(FetchCallback _onSuccess, ErrorCallback _onError);
    // Consumes the voucher at the backend; exactly one callback runs, unless the
    // attempt is retried. False, with nothing sent, for an id whose consume is already
    // under way or succeeded: a voucher is consumed once.
    bool consume(const std::string& _voucherId, ConsumeCallback _onSuccess, ErrorCallback _onError);
    // The list of the last reply that carried one. Host thread.
    const VoucherList& getVouchers() const;
    const std::string& getProvider() const;

    // The recovery record's voucher ids, oldest first.
    std::vector<std::string> getUnconsumedVouchers() const;
    // Adds the id to the record unless it is there.
    void saveUnconsumedVoucher(const std::string& _voucherId);
    // Removes the id from the record when it is there.
    void removeUnconsumedVoucher(const std::string& _voucherId);

    class Impl;

private:
    // Shared only with the requests in flight, which hold it weakly.
    std::shared_ptr<Impl> m_impl;
};

} // namespace zcs
