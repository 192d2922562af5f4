#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "source/network/Leaderboards/LeaderboardManager.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kelvane::Engine {
class Node;
class TextureDrawerImageDelayed;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class LeaderboardScreenImage;
class MapStreamModel;

// The friends' pictures on the world map, each in a frame above the level the
// friend has reached: up to ten friends ahead of the player and ten behind. The
// markers are made hidden on the layer below the avatar's and only moved, shown
// and given pictures afterwards.
class FriendMarkers {
public:
    static constexpr uint32_t kFrameId = 0x1906FA9B;
    static constexpr size_t kGroupSize = 10;
    static constexpr size_t kCount = 2 * kGroupSize;
    static constexpr float kPictureSize = 60.0f;
    static constexpr float kPictureOffsetY = -2.0f;
    // The marker stands this far from its level's point.
    static constexpr float kRaiseY = -85.0f;

    // The friend's picture address for a backend id; nothing for a player who is no friend.
    using PictureOf = std::function<std::optional<std::string>(const std::string& _accountId)>;

    explicit FriendMarkers(Engine::Node* _layer);
    ~FriendMarkers();
    FriendMarkers(const FriendMarkers&) = delete;
    FriendMarkers& operator=(const FriendMarkers&) = delete;

    void HideAll();
    // Hides every marker, then shows the friends in the order given: those past _reached
    // in the first group, those short of it in the second; friends on the player's
    // level, on no level of the map, or beyond their group's ten are not shown.
    void Place(const std::vector<LeaderboardManager::FriendProgress>& _progress, uint32_t _reached,
               const MapStreamModel& _model, const PictureOf& _pictureOf);

    Engine::Node* GetMarker(size_t _slot) const { return m_markers[_slot].node.Get(); }
    const std::string& GetPictureUrl(size_t _slot) const { return m_markers[_slot].url; }

private:
    struct Marker {
        Engine::SharedPtr<Engine::Node> node;
        Engine::SharedPtr<Engine::TextureDrawerImageDelayed> drawer;
        std::unique_ptr<LeaderboardScreenImage> image;
        std::string url;
    };
    void Show(Marker& _marker, const Engine::Vec2& _position, const std::string& _url);

    Engine::Node* m_layer;
    std::array<Marker, kCount> m_markers;
};

} // namespace Kelvane::Fizzgrove
