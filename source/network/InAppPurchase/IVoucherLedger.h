#pragma once
#include <set>
#include <string>

namespace Kelvane::Fizzgrove {

// The wallet vouchers already credited to the player but perhaps not yet consumed at
// the backend. The ledger lives in the player profile (the catalogue component fills
// it in), so a restart between the credit and the consume does not credit again.
class IVoucherLedger {
public:
    virtual ~IVoucherLedger() = default;

    virtual bool IsVoucherCredited(const std::string& _voucherId) const = 0;
    // Recorded before the credit is reported, so the save that keeps the credit keeps it too.
    virtual void MarkVoucherCredited(const std::string& _voucherId) = 0;
    // The backend has consumed the voucher: it will not come back.
    virtual void ForgetVoucher(const std::string& _voucherId) = 0;
    // A fetched wallet holds these vouchers: any other credited one is gone from the backend.
    virtual void ForgetVouchersNotIn(const std::set<std::string>& _walletIds) = 0;
};

} // namespace Kelvane::Fizzgrove
