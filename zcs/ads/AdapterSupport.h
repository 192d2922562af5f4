#pragma once
#include "zcs/ads/AdsSdkInterface.h"
#include "zcs/ads/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace zcs::ads {

// A zone list split at commas and blanks, empty parts dropped.
std::vector<std::string> splitZones(const std::string& _text);
// The parameter's value; empty when absent.
std::string parameter(const AdsSdkInterface::Parameters& _parameters, const char* _key);

// What every adapter shares: its delegate (not owned, may be none) and reports that go nowhere
// without one.
class AdapterBase : public AdsSdkInterface {
public:
    void setDelegate(AdsSdkInterfaceDelegate* _delegate) override { m_delegate = _delegate; }

protected:
    void reportReady(bool _ready);
    void reportError(int32_t _code);
    void reportError(int32_t _code, const std::string& _message);
    void reportShown();
    void reportHidden(bool _completed);
    void reportClick();
    // A failed load: the error, then not ready.
    void failLoad(int32_t _code);

    AdsSdkInterfaceDelegate* m_delegate = nullptr;
};

// The card of a network's showing, laid over the whole game (AdsUtils' root) while the
// network shows an ad. The controller is kept after a dismissal, so a card closed from its own
// touch handler outlives the call.
class NetworkCard {
public:
    NetworkCard() = default;
    ~NetworkCard();
    NetworkCard(const NetworkCard&) = delete;
    NetworkCard& operator=(const NetworkCard&) = delete;

    bool present();
    void dismiss();
    bool isPresented() const { return m_controller && m_controller->isPresented(); }

private:
    std::unique_ptr<ViewController> m_controller;
};

} // namespace zcs::ads
