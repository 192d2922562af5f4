#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/map/MapAvatar.h"

#include <memory>
#include <string>

namespace Kelvane::Engine {
class TextureDrawerImageDelayed;
}

namespace Kelvane::Fizzgrove {

class LeaderboardScreenImage;

// The player's avatar on the world map with their social picture above it. The
// picture is fetched through the picture cache the first time it is drawn; without
// an address (signed out, offline, not fetched yet) only the avatar's own picture
// shows.
class PlayerImageAvatar : public MovablePlayerAvatar {
public:
    // Where the social picture is drawn from the avatar, and its square size.
    static constexpr float kPictureOffsetY = -90.0f;
    static constexpr float kPictureSize = 60.0f;

    explicit PlayerImageAvatar(uint32_t _pictureId);
    ~PlayerImageAvatar() override;

    // Shows the picture at _url once fetched; an empty address takes the picture away.
    void LoadImage(const std::string& _url);
    const std::string& GetImageUrl() const { return m_url; }
    Engine::TextureDrawerImageDelayed* GetImageDrawer() const { return m_drawer.Get(); }
    const LeaderboardScreenImage& GetImage() const { return *m_image; }

private:
    Engine::SharedPtr<Engine::TextureDrawerImageDelayed> m_drawer;
    std::unique_ptr<LeaderboardScreenImage> m_image;
    std::string m_url;
};

} // namespace Kelvane::Fizzgrove
