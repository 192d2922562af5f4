/*
 * Shows a native alert with a chosen button set and turns a press into a result code for a
 * listener. Each show builds a new view, connects it to the box's delegate, adds the titles, and
 * shows it at once or through the main run loop. The delegate belongs to the box while the view
 * calls it through a raw pointer, so the destructor has to disconnect the view first. Titles and
 * results are linked by index alone, so resultForButton and buttonTitles must keep the same order.
 */
#include "tarnel/modules/pf/AlertBox.h"

#include "platform/services/RunLoop.h"
#include "platform/ui/AlertView.h"

namespace pf {

namespace {

using Kelvane::Platform::AlertView;
using Kelvane::Platform::RunLoop;

// Made on the first show with a listener and kept for the box's life: a press on any of its
// alerts is remembered for good.
struct ZumAlertViewDelegate {
    bool m_buttonWasPressed = false;
    int32_t m_buttonType = AlertBox::Ok;
    AlertBoxListener* m_listener = nullptr;
    AlertBox* m_dialog = nullptr;

    void clickedButtonAtIndex(int _index)
    {
        // Set before the listener is called, so a destructor that runs during that call already
        // sees the press.
        m_buttonWasPressed = true;
        const int32_t result = AlertBox::resultForButton(m_buttonType, _index);
        if (m_listener != nullptr)
            m_listener->onAlertBoxButton(m_dialog, result);
    }
};

} // namespace

class AlertBoxImpl : public AlertBoxImplBase {
public:
    std::unique_ptr<ZumAlertViewDelegate> m_delegate;
    // Shared so that a posted show can watch it through a weak pointer without keeping it alive.
    std::shared_ptr<AlertView> m_alertView;
};

AlertBox::AlertBox() : m_impl(std::make_unique<AlertBoxImpl>()) {}

AlertBox::~AlertBox()
{
    if (m_impl->m_alertView != nullptr) {
        m_impl->m_alertView->SetDelegate(nullptr);
        // Without a delegate no press was ever recorded, so the alert is dismissed in that case
        // too.
        if (m_impl->m_delegate == nullptr || !m_impl->m_delegate->m_buttonWasPressed)
            m_impl->m_alertView->DismissWithButton(0);
    }
}

void AlertBox::setCustomButtons(std::vector<std::string> _titles)
{
    m_impl->m_customButtons = std::move(_titles);
}

// Indexes are not range-checked: in the fixed sets one past the end gets the last button's result.
// For Custom, index 2 gives 8 + 2 = 10.
int32_t AlertBox::resultForButton(int32_t _buttonType, int32_t _index)
{
    switch (_buttonType) {
    case Ok:
        return ResultOk;
    case OkCancel:
        return _index == 0 ? ResultOk : ResultCancel;
    case AbortRetryIgnore:
        return _index == 0 ? ResultAbort : _index == 1 ? ResultRetry : ResultIgnore;
    case YesNo:
        return _index == 0 ? ResultYes : ResultNo;
    case RetryCancel:
        return _index == 0 ? ResultRetry : ResultCancel;
    case Custom:
        return ResultCustom + _index;
    default:
        return ResultOk;
    }
}

std::vector<std::string> AlertBox::buttonTitles(int32_t _buttonType, const std::vector<std::string>& _custom)
{
    switch (_buttonType) {
    case Ok:
        return {"Ok"};
    case OkCancel:
        return {"Ok", "Cancel"};
    case AbortRetryIgnore:
        return {"Abort", "Retry", "Ignore"};
    case YesNo:
        return {"Yes", "No"};
    case RetryCancel:
        return {"Retry", "Cancel"};
    case Custom:
        return _custom;
    default:
        return {};
    }
}

void AlertBox::show(const std::string& _title, const std::string& _message, ButtonType _buttons,
                    AlertBoxListener* _listener)
{
    auto view = std::make_shared<AlertView>(_title, _message);
    // Drops the box's reference to the previous view, so an earlier alert that is posted but not
    // yet shown can expire.
    m_impl->m_alertView = view;
    if (_listener != nullptr) {
        if (m_impl->m_delegate == nullptr)
            m_impl->m_delegate = std::make_unique<ZumAlertViewDelegate>();
        ZumAlertViewDelegate* delegate = m_impl->m_delegate.get();
        delegate->m_dialog = this;
        delegate->m_buttonType = _buttons;
        delegate->m_listener = _listener;
        view->SetDelegate([delegate](int _index) { delegate->clickedButtonAtIndex(_index); });
    }
    for (std::string& title : buttonTitles(_buttons, m_impl->m_customButtons))
        view->AddButton(std::move(title));
    if (RunLoop::IsMainThread()) {
        view->Show();
        return;
    }
    // The box may be gone by then; the alert is shown only while the box still keeps it.
    RunLoop::Main().Post([weak = std::weak_ptr<AlertView>(view)] {
        if (std::shared_ptr<AlertView> shown = weak.lock())
            shown->Show();
    });
}

} // namespace pf
