#pragma once
#include "crosslane/Hivelet/Player.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <string>

namespace Kelvane::Fizzgrove {

// A friend of the player on the social network, as the graph describes one, with
// the backend player the friend plays as once the backend has matched the id
// (empty until then). Copies carry the backend player too.
class Friend : public ISerialisable {
public:
    // The member "picture": {"data": {"url"}}.
    class Picture : public ISerialisable {
    public:
        std::string url;

        void Reset() override { url.clear(); }
        void WriteJson(Json::Value& _json) const override;
        // "data"."url" when it is a text, else empty.
        void ReadJson(const Json::Value& _json) override;
    };

    std::string id;
    std::string name;
    Picture picture;
    Crosslane_Legacy::Hivelet::OtherPlayer player;

    // Empties the id, the name and the picture address; the backend player stays.
    void Reset() override;
    void WriteJson(Json::Value& _json) const override;
    // "id" and "name" when they are texts, else empty; a non-null object "picture"
    // is read as the picture.
    void ReadJson(const Json::Value& _json) override;
};

} // namespace Kelvane::Fizzgrove
