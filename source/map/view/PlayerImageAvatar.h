#pragma once
#include "source/map/MapAvatar.h"

#include <memory>
#include <string>

namespace Kelvane::Engine {
class TextureDrawerImageDelayed;
}

namespace Kelvane::Fizzgrove {

class LeaderboardScreenImage;

// The player's avatar on the world map with the signed-in player's social
// picture above it, fetched by address when first drawn. Without an address only
// the avatar shows.
class PlayerImageAvatar : public MovablePlayerAvatar {
public:
    static constexpr float kPictureOffsetY = -90.0f;
    static constexpr float kPictureSide = 64.0f;

    explicit PlayerImageAvatar(uint32_t _pictureId);
    ~PlayerImageAvatar();

    // Forgets the picture shown and fetches the one at the address; an empty
    // address leaves none.
    void LoadImage(const std::string& _url);
    Engine::TextureDrawerImageDelayed* GetPictureDrawer() const { return m_drawer; }
    const std::string& GetPictureUrl() const { return m_url; }

private:
    Engine::TextureDrawerImageDelayed* m_drawer = nullptr;
    std::unique_ptr<LeaderboardScreenImage> m_picture;
    std::string m_url;
};

} // namespace Kelvane::Fizzgrove
