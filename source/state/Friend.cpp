/*
 * Turns a friend record and its picture address into JSON and back. Reading does not reject a
 * record: a member that is missing or of another type leaves its text empty, so the caller has to
 * check the id itself.
 */
#include "source/state/Friend.h"

namespace Kelvane::Fizzgrove {

namespace {

std::string TextOf(const Json::Value& _object, const char* _key)
{
    const Json::Value* value = _object.isObject() ? _object.find(_key, _key + std::char_traits<char>::length(_key))
                                                  : nullptr;
    return value != nullptr && value->isString() ? value->asString() : std::string();
}

} // namespace

void Friend::Picture::WriteJson(Json::Value& _json) const
{
    _json["data"]["url"] = url;
}

void Friend::Picture::ReadJson(const Json::Value& _json)
{
    // The object check comes first because JsonCpp treats a key lookup on a text, number or array
    // as an error, not as a null result.
    url = _json.isObject() ? TextOf(_json["data"], "url") : std::string();
}

void Friend::Reset()
{
    id.clear();
    name.clear();
    picture.Reset();
}

void Friend::WriteJson(Json::Value& _json) const
{
    _json["id"] = id;
    _json["name"] = name;
    picture.WriteJson(_json["picture"]);
}

void Friend::ReadJson(const Json::Value& _json)
{
    id = TextOf(_json, "id");
    name = TextOf(_json, "name");
    // A record read over an older one keeps no picture of it.
    picture.Reset();
    if (_json.isObject() && _json["picture"].isObject())
        picture.ReadJson(_json["picture"]);
}

} // namespace Kelvane::Fizzgrove
