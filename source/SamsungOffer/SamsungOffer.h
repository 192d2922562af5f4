#pragma once
#include "engine/Application/AppComponent.h"
#include "engine/Core/String.h"
#include "engine/Signals/SignalListener.h"
#include "source/SamsungOffer/SamsungOfferGoods.h"
#include "source/SamsungOffer/SamsungOfferSaveData.h"

#include <cstdint>
#include <set>
#include <string>

namespace Kelvane::Fizzgrove {

class TQNPlayer;

// The one-time free gift of gold and power-ups that the remote settings'
// "landingScreenOffer" switches on for a time window, on every device or on a list
// of device models. It is taken once per device (its save data) and granted once
// per profile (the profile's "HasSamsungOfferBeenClaimed"). The window is read
// against the backend's clock (the kit's time service), not the device's.
// An application component; main thread only.
class SamsungOffer : public Engine::AppComponent, public Crosslane_Legacy::SignalListener {
    KELVANE_CLASS(SamsungOffer, AppComponent)

public:
    enum eEnabledMode : int32_t { eMode_Off = 0, eMode_AllDevices = 1, eMode_TargetDevices = 2 };
    // 1 January 2017, 00:00 UTC.
    static constexpr uint32_t kDefaultEndTime = 1483228800u;
    static constexpr const char* kGrantSource = "samsung_offer";
    static constexpr const char* kTransactionText = "samsung";

    // Follows the remote settings from now on and reads the device's claim.
    SamsungOffer();

    // The running application's offer, or null.
    static SamsungOffer* Find();

    // "landingScreenOffer" of the remote settings, as ReadSettings takes it.
    void ReadRemoteSettings();
    // Takes mode, window and device list from an object that has "targetDevices",
    // and the goods from its "offerGoods" object; what is missing or mistyped keeps
    // its value, and a mode other than 0, 1 or 2 is off.
    void ReadSettings(const Json::Value& _offer);

    // Whether the offer shows for this device model: with a profile, when that
    // profile has not received it; without one, when this device has not taken it.
    bool IsOfferAvailable(const Engine::String& _model, const TQNPlayer* _profile) const;
    // The same at a given server time (Unix seconds); the window's ends are included.
    bool IsOfferAvailableAt(const Engine::String& _model, const TQNPlayer* _profile, uint32_t _now) const;
    // The backend's time now: the kit's time service, else the device clock.
    static uint32_t GetServerNow();

    // Marks this device's claim, writing the file when asked.
    void SetClaimed(bool _value, bool _save);
    // Grants the goods to a profile that has not had them and flags it; this
    // device's claim is marked and written in every case. The profile is saved by
    // its owner.
    void Claim(TQNPlayer& _profile, bool _logTransactions);

    int32_t GetEnabledMode() const { return m_enabledMode; }
    uint32_t GetStartTime() const { return m_startTime; }
    uint32_t GetEndTime() const { return m_endTime; }
    const std::set<std::string>& GetTargetDevices() const { return m_targetDevices; }
    const SamsungOfferGoods& GetGoods() const { return m_goods; }
    const SamsungOfferSaveData& GetSaveData() const { return m_saveData; }

    // Set when the player takes the gift on the landing screen: the game opens the
    // offer's popup once it is in.
    bool m_showOnMap = false;

private:
    int32_t m_enabledMode = eMode_Off;
    SamsungOfferSaveData m_saveData;
    SamsungOfferGoods m_goods;
    uint32_t m_startTime = 0;
    uint32_t m_endTime = kDefaultEndTime;
    std::set<std::string> m_targetDevices;
};

} // namespace Kelvane::Fizzgrove
