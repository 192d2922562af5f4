#pragma once

#include "platform/store/Store.h"

#include <functional>
#include <memory>

namespace Kelvane::Platform {
class AlertView;
}

namespace Kelvane::Store {

// What the player answers the store's purchase dialog, in the order of its buttons.
enum class PurchaseAnswer { Buy = 0, Fail = 1, Cancel = 2 };

// The store's dialog for one payment, not shown yet: the product's title and description and its
// price with the currency ("$0.99"), then "Buy", "Payment fails" (as a declined card) and
// "Cancel", which closing the dialog presses too. The answer comes once, on the main thread.
std::shared_ptr<Platform::AlertView> MakePurchaseConfirmation(const Product& _product,
    std::function<void(PurchaseAnswer)> _answer);

} // namespace Kelvane::Store
