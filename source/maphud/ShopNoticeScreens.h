#pragma once
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// Explains feathers; its okay button pulses until pressed.
class FeatherScreen : public GUIScreen {
    KELVANE_CLASS(FeatherScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_feathers.json";

    FeatherScreen();

    void OnLayoutLoaded() override;
    void OnBack(const Engine::String& _source) override;
    void OnBackPressed();

private:
    void OnButtonClicked(const Engine::String&) { OnBackPressed(); }
};

// Reports how a store purchase ended: one of its three panels shows.
class SuccessErrorPopUp : public GUIScreen {
    KELVANE_CLASS(SuccessErrorPopUp, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_purchase_success_failed.json";
    // kWaiting: paid, delivered once the backend has proved it.
    enum eResult : int32_t { kSucceeded = 1, kDonation = 2, kFailed = 3, kWaiting = 4 };

    SuccessErrorPopUp();

    // The result shown at the next showing; another value keeps the layout as it is.
    void SetResult(int32_t _kind) { m_result = _kind; }
    int32_t GetResult() const { return m_result; }
    // A failure's reason at the next showing: the backend refused the paid purchase, or the
    // store did not complete the payment.
    void SetRefusedByBackend(bool _refused) { m_refusedByBackend = _refused; }

    void OnLayoutLoaded() override;
    void OnBack(const Engine::String& _source) override;
    void OnBackPressed();

private:
    void OnOkayClicked(const Engine::String&) { OnBackPressed(); }

    int32_t m_result = 0;
    bool m_refusedByBackend = false;
};

} // namespace Kelvane::Fizzgrove
