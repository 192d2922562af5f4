/*
 * Fills a friend record from the graph service's JSON, with the nested picture reading its own
 * part. Both write methods assert and leave the JSON untouched.
 */
#include "source/TQNUsers/InvitableFriend.h"

#include "engine/Core/Assert.h"
#include "source/TQNUsers/Save/SaveJson.h"

namespace Kelvane::Fizzgrove {

namespace {

// A member that is a non-null object; null otherwise.
const Json::Value* FindObject(const Json::Value& _json, const char* _key)
{
    const Json::Value* value = SaveJson::Find(_json, _key);
    // The type check lets callers look up members inside the result; a text or number under the
    // key counts as missing.
    return value != nullptr && value->isObject() ? value : nullptr;
}

} // namespace

void InvitableFriend::Picture::WriteJson(Json::Value& /*_json*/) const
{
    KELVANE_ASSERT(false, "source/TQNUsers/InvitableFriend");
}

void InvitableFriend::Picture::ReadJson(const Json::Value& _json)
{
    const Json::Value* data = FindObject(_json, "data");
    if (data == nullptr)
        return;
    url = SaveJson::ReadText(*data, "url", "");
    isSilhouette = SaveJson::ReadBool(*data, "is_silhouette", false);
}

void InvitableFriend::WriteJson(Json::Value& /*_json*/) const
{
    KELVANE_ASSERT(false, "source/TQNUsers/InvitableFriend");
}

void InvitableFriend::ReadJson(const Json::Value& _json)
{
    if (const Json::Value* object = FindObject(_json, "picture")) {
        // Picture::ReadJson returns early without "data", so without this reset a reused record
        // would keep the previous friend's picture.
        picture.Reset();
        picture.ReadJson(*object);
    }
    id = SaveJson::ReadText(_json, "id", "");
    firstName = SaveJson::ReadText(_json, "first_name", "");
    lastName = SaveJson::ReadText(_json, "last_name", "");
}

} // namespace Kelvane::Fizzgrove
