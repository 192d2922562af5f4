#pragma once
#include "tarnel/modules/lang/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf {

class AlertBox;

// Hears the button pressed on an alert box's alert, on the main thread, once per press.
class AlertBoxListener : public lang::Object {
public:
    ~AlertBoxListener() override = default;
    virtual void onAlertBoxButton(AlertBox* _box, int32_t _result) = 0;
};

// The custom button titles, in display order.
class AlertBoxImplBase {
public:
    std::vector<std::string> m_customButtons;
};

class AlertBoxImpl;

// A native alert with one of six button sets (platform/ui's alert view). Each show replaces the
// alert the box keeps; the press is reported as a Result to the listener of that show.
class AlertBox : public lang::Object {
public:
    enum ButtonType : int32_t { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNo = 3, RetryCancel = 4, Custom = 5 };
    enum Result : int32_t {
        ResultOk = 1,
        ResultCancel = 2,
        ResultAbort = 3,
        ResultRetry = 4,
        ResultIgnore = 5,
        ResultYes = 6,
        ResultNo = 7,
        ResultCustom = 8, // the first custom button; the n-th reports 8 + n
    };

    AlertBox();
    // An alert still waiting for its first press goes away silently.
    ~AlertBox() override;

    // Any thread: off the main thread the alert is shown later from the main run loop. Without
    // a listener presses are not reported.
    void show(const std::string& _title, const std::string& _message, ButtonType _buttons,
              AlertBoxListener* _listener);

    // The titles the Custom set shows.
    void setCustomButtons(std::vector<std::string> _titles);

    // The result a press of the button at _index reports for the set.
    static int32_t resultForButton(int32_t _buttonType, int32_t _index);
    // The titles of a set, in display order.
    static std::vector<std::string> buttonTitles(int32_t _buttonType, const std::vector<std::string>& _custom);

private:
    std::unique_ptr<AlertBoxImpl> m_impl;
};

} // namespace pf
