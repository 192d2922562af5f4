/*
 * Opens a product page through the desktop's opener and tells the listener whether it was
 * presented, dismissed or failed to connect. The opener's exit call holds the state weakly, so it
 * does nothing once the delegate is gone.
 */
#include "tarnel/modules/pf/StoreDelegate.h"

#include "platform/services/SystemActions.h"

namespace pf {

StoreDelegate::StoreDelegate() : m_state(std::make_shared<State>()) {}

StoreDelegate::~StoreDelegate()
{
    m_state->listener = nullptr;
}

void StoreDelegate::presentStoreViewController(const StoreProductPage& _page)
{
    const bool opened = Kelvane::Platform::OpenUrl(_page.url, [weak = std::weak_ptr<State>(m_state)](int) {
        if (const std::shared_ptr<State> state = weak.lock())
            state->finish();
    });
    if (!opened) {
        failedToConnectToStore();
        return;
    }
    if (m_state->listener != nullptr)
        m_state->listener->onStorePresented();
}

void StoreDelegate::productViewControllerDidFinish()
{
    m_state->finish();
}

void StoreDelegate::State::finish()
{
    StoreListener* heard = listener;
    // Cleared before the call, so a listener set from inside onStoreDismissed stays in place.
    // failedToConnectToStore keeps the same order.
    listener = nullptr;
    if (heard != nullptr)
        heard->onStoreDismissed();
}

void StoreDelegate::failedToConnectToStore()
{
    StoreListener* heard = m_state->listener;
    m_state->listener = nullptr;
    if (heard != nullptr)
        heard->onStoreConnectionFailed();
}

} // namespace pf
