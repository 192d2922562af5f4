#pragma once
#include <json/value.h>

namespace Kelvane::Fizzgrove {

// A record that reads and writes itself as JSON. Reading is tolerant: a missing
// or mistyped key gives the field its default, never an error.
class ISerialisable {
public:
    virtual ~ISerialisable() = default;

    // The record as JSON, through WriteJson.
    virtual void Serialise(Json::Value& _json) const { WriteJson(_json); }
    // Reset, then ReadJson.
    virtual void Deserialise(const Json::Value& _json)
    {
        Reset();
        ReadJson(_json);
    }
    virtual void Reset() = 0;
    virtual void WriteJson(Json::Value& _json) const = 0;
    virtual void ReadJson(const Json::Value& _json) = 0;
};

// A save record of the player profile: it also folds in the same record of a
// cloud copy of the profile. Merging one copy twice changes nothing the second time.
class ISaveComponent : public ISerialisable {
public:
    virtual void Merge(const Json::Value& _other) { MergeJson(_other); }
    virtual void MergeJson(const Json::Value& _other) = 0;
};

} // namespace Kelvane::Fizzgrove
