#pragma once
#include "crosslane/Support/HelpDeskCheckTimeStore.h"
#include "engine/Application/NotificationSteps.h"

#include <cstdint>
#include <string>

namespace Json {
class Value;
}

namespace Kelvane::Fizzgrove {

// The device-local settings of the game, kept in the scrambled file
// "localsettings.enc" (not in the player profile, so they stay with the device):
// the language, the audio switches, the sign-in flags, the notification choice,
// the social timers, the analytics ids, the help desk's last check and the game
// version that last ran. The file carries a content check and holds only settings:
// a damaged or foreign one loads its backup (logged) and never becomes the backup;
// with neither readable the defaults start a new store. Main thread only.
class LocalDataStore : public Engine::Notifications::INotificationSettings,
                       public Crosslane_Legacy::IHelpDeskCheckTimeStore {
public:
    static constexpr const char* kFileName = "localsettings.enc";

    // The store, read from its file on first use.
    static LocalDataStore& GetInstance();

    // Reads the file again over the defaults; true when it was read whole.
    bool Load();
    // Writes the file crash-safe; a file that could not be written is logged.
    void Save() override;
    // No settings file could be read at this start.
    bool IsNewStore() const { return m_isNewStore; }

    int32_t GetLanguage() const { return m_language; }
    void SetLanguage(int32_t _language) { m_language = _language; }

    bool IsSoundOn() const { return m_isSoundOn; }
    bool IsMusicOn() const { return m_isMusicOn; }
    // Stores the switch and tells the audio manager at once, through s_soundSwitched.
    void SetSoundOn(bool _on);
    // Set by the audio library as the program starts: the store sits below the audio.
    static void (*s_soundSwitched)(bool _on);
    // Stores the switch; the audio manager follows at its next update.
    void SetMusicOn(bool _on) { m_isMusicOn = _on; }

    bool GetNeedToSignAgreement() const { return m_needToSignAgreement; }
    void SetNeedToSignAgreement(bool _on) { m_needToSignAgreement = _on; }
    bool GetWasSignedInToSocial() const { return m_wasSignedInToSocial; }
    void SetWasSignedInToSocial(bool _on) { m_wasSignedInToSocial = _on; }
    bool GetWasSignedInToGameServices() const { return m_wasSignedInToGameServices; }
    void SetWasSignedInToGameServices(bool _on) { m_wasSignedInToGameServices = _on; }
    // The device profile has started a signed-in player's profile once: its progress and
    // wallet went to that player, so no later account starts from them again.
    bool WasDeviceProfileHandedOver() const { return m_deviceProfileHandedOver; }
    void SetDeviceProfileHandedOver(bool _on) { m_deviceProfileHandedOver = _on; }

    uint32_t GetInviteFriendsTimer() const { return m_inviteFriendsTimer; }
    void SetInviteFriendsTimer(uint32_t _seconds) { m_inviteFriendsTimer = _seconds; }
    uint32_t GetGiftSessionTimer() const { return m_giftSessionTimer; }
    void SetGiftSessionTimer(uint32_t _seconds) { m_giftSessionTimer = _seconds; }

    // 40 characters of a 64-symbol alphabet, made on first request and kept: the
    // analytics installation id.
    const std::string& GetGeneratedUserId();
    // The same kind of id, made on first request and kept: the analytics distinct id.
    const std::string& GetDistinctId();
    bool IsDistinctIdTracked() const { return m_distinctIdTracked; }
    void SetDistinctIdTracked(bool _on) { m_distinctIdTracked = _on; }

    // The game version that last ran on this device; empty before the first.
    const std::string& GetGameVersion() const { return m_gameVersion; }
    void SetGameVersion(const std::string& _version) { m_gameVersion = _version; }

    // The help desk's last reply check, seconds since 1970; 0 before the first.
    uint32_t GetLastHelpDeskCheckTime() const override { return m_lastHelpDeskCheckTime; }
    void SetLastHelpDeskCheckTime(uint32_t _seconds) override { m_lastHelpDeskCheckTime = _seconds; }

    // The notification permission steps keep their answers here.
    bool WasNotificationsRequested() const override { return m_notificationsRequested; }
    void SetNotificationsRequested() override { m_notificationsRequested = true; }
    void SetNotificationsOn(bool _on) override { m_notificationsOn = _on; }
    bool AreNotificationsOn() const { return m_notificationsOn; }

    // Back to the defaults (the file stays as it is until the next Save).
    void Reset();

private:
    LocalDataStore();

    void Read(const Json::Value& _settings);
    Json::Value Write() const;

    bool m_isNewStore = true;
    int32_t m_language = 0;
    bool m_isSoundOn = true;
    bool m_isMusicOn = true;
    bool m_needToSignAgreement = true;
    bool m_wasSignedInToSocial = false;
    bool m_wasSignedInToGameServices = false;
    bool m_deviceProfileHandedOver = false;
    uint32_t m_inviteFriendsTimer = 0;
    uint32_t m_giftSessionTimer = 0;
    std::string m_generatedUserId;
    std::string m_distinctId;
    bool m_distinctIdTracked = false;
    std::string m_gameVersion;
    bool m_notificationsRequested = false;
    bool m_notificationsOn = false;
    uint32_t m_lastHelpDeskCheckTime = 0;
};

} // namespace Kelvane::Fizzgrove
