/*
 * Builds a user from one graph object and derives picture addresses from the user's id. The
 * constructor reads the members through helpers that turn a missing or mistyped value into empty
 * text, so an incomplete reply still gives a user. The formatted name is put together last from
 * the name parts and the pattern.
 */
#include "crosslane/Social/FBUser.h"

#include "crosslane/Social/FBRequestService.h"
#include "engine/Core/Log.h"
#include "tarnel/modules/pf/DeviceInfo.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace Kelvane::Crosslane_Legacy {

namespace {

constexpr std::uint8_t kFacebookNetwork = 0;

void ReportWrongType(const char* _member)
{
    Engine::LogError((std::string("FBUser: the graph's member \"") + _member + "\" has the wrong type; skipped").c_str());
}

// The member when it is a text; empty when missing or of another type.
std::string TextMember(const Json::Value& _object, const char* _member)
{
    // JsonCpp's const operator[] gives a null value for a missing member and inserts nothing, so a
    // missing member and an explicit null both return empty without a log line.
    const Json::Value& value = _object[_member];
    if (value.isNull())
        return std::string();
    if (!value.isString()) {
        ReportWrongType(_member);
        return std::string();
    }
    return value.asString();
}

// The value is a reference, so the text must outlive the FormatName call.
struct Placeholder {
    const char* name;
    const std::string& value;
};

// The pattern with its placeholders filled in one pass, so a name that holds a
// placeholder stays as it is.
std::string FormatName(const std::string& _pattern, std::initializer_list<Placeholder> _placeholders)
{
    std::string name;
    // With "{first} {last}", "Ann" and "Lee", position 0 matches seven characters, the space at 7
    // is copied, and position 8 matches "{last}", giving "Ann Lee". An unknown placeholder is
    // copied character by character.
    for (std::size_t at = 0; at < _pattern.size();) {
        bool replaced = false;
        for (const Placeholder& placeholder : _placeholders) {
            const std::size_t length = std::char_traits<char>::length(placeholder.name);
            if (_pattern.compare(at, length, placeholder.name) == 0) {
                name += placeholder.value;
                at += length;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            name += _pattern[at++];
    }
    return name;
}

std::string IdOf(const Json::Value& _object)
{
    // A text or whole-number "uid" wins over "id"; one of another type is logged and "id" is used
    // instead.
    if (_object.isMember("uid")) {
        const Json::Value& uid = _object["uid"];
        if (uid.isString())
            return uid.asString();
        // Tested before the signed type so that ids above the signed 64-bit range are kept; only
        // negative numbers reach the next test.
        if (uid.isUInt64())
            return std::to_string(uid.asUInt64());
        if (uid.isInt64())
            return std::to_string(uid.asInt64());
        ReportWrongType("uid");
    }
    return TextMember(_object, "id");
}

} // namespace

FBUser::FBUser(const Json::Value& _value) : SocialUser(kFacebookNetwork)
{
    // Looking up a member by name in a list or a text is an error in JsonCpp, so such a value
    // leaves the user's texts unfilled.
    if (!_value.isObject())
        return;
    m_Id = IdOf(_value);
    m_Name = TextMember(_value, "name");
    m_FirstName = TextMember(_value, "first_name");
    m_MiddleName = TextMember(_value, "middle_name");
    m_LastName = TextMember(_value, "last_name");
    // Set for every user built from an object; no member of the reply is consulted.
    m_AppUser = true;
    m_NameFormat = TextMember(_value, "name_format");
    // Needs the three name parts and the pattern, so it must come after they are read.
    m_FormattedName = FormatName(m_NameFormat, {{"{first}", m_FirstName}, {"{middle}", m_MiddleName}, {"{last}", m_LastName}});
    const Json::Value& location = _value["location"];
    // The place is a nested object of which only the name is kept. A missing one is normal and not
    // logged.
    if (location.isObject())
        m_Location = TextMember(location, "name");
    else if (!location.isNull())
        ReportWrongType("location");
    m_Locale = TextMember(_value, "locale");
    m_Gender = TextMember(_value, "gender");
    m_Email = TextMember(_value, "email");
}

std::string FBUser::GetPictureUrl() const
{
    return GetGraphEndpoint() + m_Id + "/picture";
}

std::string FBUser::GetPictureUrl(std::int32_t _width, std::int32_t _height) const
{
    // For id "42", 100 and 50 the endpoint is followed by "42/picture?width=100&height=50". No
    // slash is added before the id, so the endpoint has to end with one.
    return GetGraphEndpoint() + m_Id + "/picture?width=" + std::to_string(_width) + "&height=" + std::to_string(_height);
}

float GetOSVersion()
{
    // strtof stops at the second dot and gives 0 for text that does not start with a number.
    return std::strtof(pf::DeviceInfo().getSystemVersion().c_str(), nullptr);
}

} // namespace Kelvane::Crosslane_Legacy
