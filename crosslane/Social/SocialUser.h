#pragma once

#include <cstdint>
#include <string>

namespace Kelvane::Crosslane_Legacy {

// One user of a social network, built by the network from its reply and never
// changed afterwards; shared by pointer between the network's lists and the game.
class SocialUser {
public:
    explicit SocialUser(std::uint8_t _networkType) : m_NetworkType(_networkType) {}
    virtual ~SocialUser() = default;

    // Where the user's picture is; with a size in pixels.
    virtual std::string GetPictureUrl() const = 0;
    virtual std::string GetPictureUrl(std::int32_t _width, std::int32_t _height) const = 0;

    std::uint8_t GetNetworkType() const { return m_NetworkType; }
    // The user plays the game.
    bool IsAppUser() const { return m_AppUser; }
    const std::string& GetId() const { return m_Id; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetFirstName() const { return m_FirstName; }
    const std::string& GetMiddleName() const { return m_MiddleName; }
    const std::string& GetLastName() const { return m_LastName; }
    // The network's pattern with "{first}", "{middle}" and "{last}", and the name it gives.
    const std::string& GetNameFormat() const { return m_NameFormat; }
    const std::string& GetFormattedName() const { return m_FormattedName; }
    const std::string& GetLocation() const { return m_Location; }
    const std::string& GetLocale() const { return m_Locale; }
    const std::string& GetGender() const { return m_Gender; }
    const std::string& GetEmail() const { return m_Email; }

protected:
    std::uint8_t m_NetworkType;
    bool m_AppUser = true;
    std::string m_Id;
    std::string m_Name;
    std::string m_FirstName;
    std::string m_MiddleName;
    std::string m_LastName;
    std::string m_NameFormat;
    std::string m_FormattedName;
    std::string m_Location;
    std::string m_Locale;
    std::string m_Gender;
    std::string m_Email;
};

} // namespace Kelvane::Crosslane_Legacy
