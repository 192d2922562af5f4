#pragma once
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

namespace Kelvane::Fizzgrove {

// A social-network friend who does not play yet and can be invited, read from the
// graph service's description of such a friend. Records are only read: writing
// one back is a programming error. The picture address is kept, never fetched here.
class InvitableFriend : public ISerialisable {
public:
    // The member "picture": {"data": {"url", "is_silhouette"}}.
    class Picture : public ISerialisable {
    public:
        Engine::String url;
        bool isSilhouette = false;

        void Reset() override { *this = Picture(); }
        void WriteJson(Json::Value& _json) const override;
        // Without an object "data" nothing changes; inside it a missing "url" or
        // "is_silhouette" gives its default.
        void ReadJson(const Json::Value& _json) override;
    };

    Engine::String id;
    Engine::String firstName;
    Engine::String lastName;
    Picture picture;

    void Reset() override { *this = InvitableFriend(); }
    void WriteJson(Json::Value& _json) const override;
    // A "picture" object replaces the picture; without one the picture stays.
    // "id", "first_name" and "last_name" become empty when missing or not texts.
    void ReadJson(const Json::Value& _json) override;
};

} // namespace Kelvane::Fizzgrove
