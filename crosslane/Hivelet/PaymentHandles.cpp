// The payment service's lists and the getters of its product, purchase and voucher
// handles. Every getter reads the handle's own copy; a null handle or an empty
// cell reads as an empty value.
#include "crosslane/Hivelet/HiveletPaymentServiceCpp.h"

#include "crosslane/Hivelet/PaymentCells.h"
#include "engine/Core/Assert.h"
#include "zcs/payment/Payment.h"

#include <exception>

namespace Kelvane::Crosslane_Legacy::Hivelet {

namespace {

const char* const kPaymentHandlesSource = "Crosslane/Hivelet/PaymentHandles";

// Null for a null handle and for a cell without a product, so callers test once. The cell keeps
// ownership: the pointer is good only until the cell is deleted.
const zcs::Payment::Product* ProductOf(ProductHandle _handle)
{
    return _handle != nullptr ? _handle->product.get() : nullptr;
}

const zcs::Payment::Info* PurchaseOf(PurchaseHandle _handle)
{
    return _handle != nullptr ? _handle->purchase.get() : nullptr;
}

// A voucher handle points at a pointer to the copy, one level more than the other two handles, so
// both levels are checked before the voucher inside is reached.
const zcs::Payment::Voucher* VoucherOf(VoucherHandle _handle)
{
    return _handle != nullptr && *_handle != nullptr ? &(*_handle)->voucher : nullptr;
}

// The member's text, or an empty text without an item.
template <class Item>
std::string TextOf(const Item* _item, const std::string& (Item::*_getter)() const)
{
    // Returned by value, so the text outlives the handle and its list. Only getters that return a
    // string reference fit this signature; the others test for null themselves.
    return _item != nullptr ? (_item->*_getter)() : std::string();
}

} // namespace

// Null means no cloud payment or a failure while copying; an empty catalogue gives a list with no
// entries. The caller owns the list and gives it back to FreeProductList.
PaymentList* HiveletPaymentServiceCpp::GetProducts()
{
    if (!m_payment)
        return nullptr;
    auto list = std::make_unique<PaymentList>();
    try {
        for (const zcs::Payment::Product& product : m_payment->getCatalog()) {
            // The cell stays in a unique_ptr while the product is copied, so a copy that throws
            // frees it. The copy keeps the entry independent of later changes to the catalogue.
            auto cell = std::make_unique<PaymentProductCell>();
            cell->product = std::make_unique<zcs::Payment::Product>(product);
            list->m_entries.push_back({.product = cell.release()});
        }
    } catch (const std::exception&) {
        // The entries are raw pointers, so letting the unique_ptr drop the list would leak the
        // cells already added. FreeProductList deletes those and then the list.
        FreeProductList(list.release());
        return nullptr;
    }
    return list.release();
}

// Null and empty mean the same as in GetProducts, but these entries fill the voucher member. The
// list must therefore go to FreeVoucherList: each free function deletes through one member only.
PaymentList* HiveletPaymentServiceCpp::GetVouchers()
{
    if (!m_payment)
        return nullptr;
    auto list = std::make_unique<PaymentList>();
    try {
        for (const zcs::Payment::Voucher& voucher : m_payment->getVouchers())
            list->m_entries.push_back({.voucher = new PaymentVoucherCopy{voucher}});
    } catch (const std::exception&) {
        FreeVoucherList(list.release());
        return nullptr;
    }
    return list.release();
}

// A null list counts as 0, so a loop over a failed GetProducts or GetVouchers runs no rounds.
int32_t HiveletPaymentServiceCpp::GetListCount(const PaymentList* _list)
{
    return _list != nullptr ? static_cast<int32_t>(_list->m_entries.size()) : 0;
}

// Null is accepted. The cells go first, because the list holds the only pointers to them; product
// handles taken from the list are dead afterwards, while texts already read stay good.
void HiveletPaymentServiceCpp::FreeProductList(PaymentList* _list)
{
    if (_list == nullptr)
        return;
    for (const PaymentListEntry& entry : _list->m_entries)
        delete entry.product;
    delete _list;
}

void HiveletPaymentServiceCpp::FreeVoucherList(PaymentList* _list)
{
    if (_list == nullptr)
        return;
    for (const PaymentListEntry& entry : _list->m_entries)
        delete entry.voucher;
    delete _list;
}

std::string HiveletPaymentServiceCpp::GetProductId(ProductHandle _product)
{
    return TextOf(ProductOf(_product), &zcs::Payment::Product::getProductId);
}

std::string HiveletPaymentServiceCpp::GetProductStoreId(ProductHandle _product)
{
    return TextOf(ProductOf(_product), &zcs::Payment::Product::getStoreProductId);
}

// Subscription is also the answer for an empty handle and for every cloud type but the two named
// below. The mapping loses detail: GetProductTypeName turns Subscription back into AUTORENEWABLE,
// whatever the cloud type was.
ProductType HiveletPaymentServiceCpp::GetProductType(ProductHandle _product)
{
    const zcs::Payment::Product* product = ProductOf(_product);
    if (product == nullptr)
        return ProductType::Subscription;
    switch (product->getProductType()) {
    case zcs::Payment::Product::CONSUMABLE:
        return ProductType::Consumable;
    case zcs::Payment::Product::NONCONSUMABLE:
        return ProductType::NonConsumable;
    default:
        return ProductType::Subscription;
    }
}

std::string HiveletPaymentServiceCpp::GetProductToken(ProductHandle _product)
{
    return TextOf(ProductOf(_product), &zcs::Payment::Product::getProductToken);
}

std::string HiveletPaymentServiceCpp::GetProductLocalizedName(ProductHandle _product)
{
    return TextOf(ProductOf(_product), &zcs::Payment::Product::getStoreProductName);
}

std::string HiveletPaymentServiceCpp::GetProductReferenceName(ProductHandle _product)
{
    return TextOf(ProductOf(_product), &zcs::Payment::Product::getReferenceName);
}

std::string HiveletPaymentServiceCpp::GetProductLocalizedPrice(ProductHandle _product)
{
    return TextOf(ProductOf(_product), &zcs::Payment::Product::getLocalizedPrice);
}

// An empty handle gives 0, so a price of 0 alone does not show that a product was there.
float HiveletPaymentServiceCpp::GetProductReferencePrice(ProductHandle _product)
{
    const zcs::Payment::Product* product = ProductOf(_product);
    return product != nullptr ? product->getReferencePrice() : 0.0f;
}

std::string HiveletPaymentServiceCpp::GetProductDescription(ProductHandle _product)
{
    return TextOf(ProductOf(_product), &zcs::Payment::Product::getStoreProductDescription);
}

std::string HiveletPaymentServiceCpp::GetProductProviderData(ProductHandle _product)
{
    return TextOf(ProductOf(_product), &zcs::Payment::Product::getProviderDataJSON);
}

// Null says there is no product; a product without client data gives an empty list. The caller
// owns the result.
std::unique_ptr<ClientDataList> HiveletPaymentServiceCpp::GetProductClientData(ProductHandle _product)
{
    const zcs::Payment::Product* product = ProductOf(_product);
    if (product == nullptr)
        return nullptr;
    // The product's map is ordered by key already.
    const std::map<std::string, std::string>& data = product->getClientData();
    // The pairs are copied out of the product's map, so the list stays usable after the product is
    // freed.
    return std::make_unique<ClientDataList>(data.begin(), data.end());
}

std::string HiveletPaymentServiceCpp::GetProductClientDataText(ProductHandle _product)
{
    return TextOf(ProductOf(_product), &zcs::Payment::Product::getClientDataJSON);
}

// An empty handle gives an empty text, which is not a JSON document, so test for it before
// parsing.
std::string HiveletPaymentServiceCpp::GetProductJson(ProductHandle _product)
{
    const zcs::Payment::Product* product = ProductOf(_product);
    return product != nullptr ? product->toJSON() : std::string();
}

// Takes the game's type, not a handle. Subscription and any number outside the enum share the
// default case.
std::string HiveletPaymentServiceCpp::GetProductTypeName(ProductType _type)
{
    switch (_type) {
    case ProductType::NonConsumable:
        return zcs::Payment::Product::productTypeToString(zcs::Payment::Product::NONCONSUMABLE);
    case ProductType::Consumable:
        return zcs::Payment::Product::productTypeToString(zcs::Payment::Product::CONSUMABLE);
    default:
        return zcs::Payment::Product::productTypeToString(zcs::Payment::Product::AUTORENEWABLE);
    }
}

std::string HiveletPaymentServiceCpp::GetPurchaseTransactionId(PurchaseHandle _purchase)
{
    return TextOf(PurchaseOf(_purchase), &zcs::Payment::Info::getTransactionId);
}

std::string HiveletPaymentServiceCpp::GetPurchaseProductId(PurchaseHandle _purchase)
{
    return TextOf(PurchaseOf(_purchase), &zcs::Payment::Info::getProductId);
}

std::string HiveletPaymentServiceCpp::GetPurchaseReceiptId(PurchaseHandle _purchase)
{
    return TextOf(PurchaseOf(_purchase), &zcs::Payment::Info::getReceiptId);
}

// The provider's transaction id is what the cloud record calls its purchase id; it is a different
// field from the one GetPurchaseTransactionId reads.
std::string HiveletPaymentServiceCpp::GetPurchaseProviderTransactionId(PurchaseHandle _purchase)
{
    return TextOf(PurchaseOf(_purchase), &zcs::Payment::Info::getPurchaseId);
}

std::string HiveletPaymentServiceCpp::GetPurchaseVoucherId(PurchaseHandle _purchase)
{
    return TextOf(PurchaseOf(_purchase), &zcs::Payment::Info::getVoucherId);
}

// The lookup gets only 0 to 5: status 5 is passed on, while 6 and -1 both become 0.
std::string HiveletPaymentServiceCpp::GetPurchaseStatusName(int32_t _status)
{
    // The game's names stop at waiting; everything past them reads as the first.
    if (_status < 1 || _status > 5)
        _status = 0;
    return zcs::Payment::Info::statusToString(_status);
}

// False for an empty handle too, so false alone does not prove a lasting voucher.
bool HiveletPaymentServiceCpp::IsVoucherConsumable(VoucherHandle _voucher)
{
    const zcs::Payment::Voucher* voucher = VoucherOf(_voucher);
    return voucher != nullptr && voucher->isConsumable();
}

std::string HiveletPaymentServiceCpp::GetVoucherId(VoucherHandle _voucher)
{
    return TextOf(VoucherOf(_voucher), &zcs::Payment::Voucher::getId);
}

std::string HiveletPaymentServiceCpp::GetVoucherProductId(VoucherHandle _voucher)
{
    return TextOf(VoucherOf(_voucher), &zcs::Payment::Voucher::getProductId);
}

void HiveletPaymentServiceCpp::PaymentVoucher_getClientData(VoucherHandle)
{
    // Not supported: GetVoucherClientDataText reads the client data.
    KELVANE_ASSERT(false, kPaymentHandlesSource);
}

std::string HiveletPaymentServiceCpp::GetVoucherClientDataText(VoucherHandle _voucher)
{
    return TextOf(VoucherOf(_voucher), &zcs::Payment::Voucher::getClientData);
}

// The result is always between PURCHASE and OTHER: an empty handle and a number outside that range
// both give OTHER. The test relies on these two being the lowest and highest source types, so a
// new type must be numbered between them.
int32_t HiveletPaymentServiceCpp::GetVoucherSourceType(VoucherHandle _voucher)
{
    const zcs::Payment::Voucher* voucher = VoucherOf(_voucher);
    if (voucher == nullptr)
        return zcs::Payment::Voucher::OTHER;
    const int32_t type = voucher->getSourceType();
    return type >= zcs::Payment::Voucher::PURCHASE && type <= zcs::Payment::Voucher::OTHER
        ? type
        : static_cast<int32_t>(zcs::Payment::Voucher::OTHER);
}

std::string HiveletPaymentServiceCpp::GetVoucherSourceId(VoucherHandle _voucher)
{
    return TextOf(VoucherOf(_voucher), &zcs::Payment::Voucher::getSourceId);
}

// The number goes on unchecked, unlike in GetPurchaseStatusName. Values from GetVoucherSourceType
// are already limited to the known range.
std::string HiveletPaymentServiceCpp::GetVoucherSourceTypeName(int32_t _type)
{
    return zcs::Payment::Voucher::sourceTypeToString(_type);
}

} // namespace Kelvane::Crosslane_Legacy::Hivelet
