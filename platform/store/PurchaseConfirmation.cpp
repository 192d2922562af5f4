/*
 * Builds the purchase dialog from a product and turns the number of the pressed button into a
 * PurchaseAnswer for the caller's callback.
 */
#include "platform/store/PurchaseConfirmation.h"

#include "platform/store/PriceFormat.h"
#include "platform/ui/AlertView.h"

namespace Kelvane::Store {

std::shared_ptr<Platform::AlertView> MakePurchaseConfirmation(const Product& _product,
    std::function<void(PurchaseAnswer)> _answer)
{
    const std::optional<double> price = ParsePrice(_product.price);
    // A price that does not parse is shown just as the product has it.
    const std::string priceText = price ? LocalizedPrice(*price, _product.price, _product.priceLocale) : _product.price;
    std::string message = "Do you want to buy one " + _product.localizedTitle;
    if (!_product.localizedDescription.empty())
        message += " (" + _product.localizedDescription + ")";
    message += " for " + priceText + "?";
    auto alert = std::make_shared<Platform::AlertView>("Confirm your purchase", message);
    // The order is fixed by PurchaseAnswer, whose values double as button numbers.
    alert->AddButton("Buy");
    alert->AddButton("Payment fails");
    alert->AddButton("Cancel");
    alert->SetDelegate([answer = std::move(_answer)](int _index) {
        // Whatever is neither the first nor the second button counts as a cancel, so an unexpected
        // number never buys.
        answer(_index == 0 ? PurchaseAnswer::Buy : _index == 1 ? PurchaseAnswer::Fail : PurchaseAnswer::Cancel);
    });
    return alert;
}

} // namespace Kelvane::Store
