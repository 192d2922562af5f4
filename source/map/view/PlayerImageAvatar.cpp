/*
 * Adds a square picture above the player's map avatar and lets an image holder supply its texture
 * from an address.
 */
#include "source/map/view/PlayerImageAvatar.h"

#include "engine/Drawers/TextureDrawerImage.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"

namespace Kelvane::Fizzgrove {

// The drawer's square is centred on the offset point: x starts at -30 and y at -90 - 30 = -120,
// both sides 60.
PlayerImageAvatar::PlayerImageAvatar(uint32_t _pictureId)
    : MovablePlayerAvatar(_pictureId)
    , m_drawer(new Engine::TextureDrawerImageDelayed(-kPictureSize / 2.0f, kPictureOffsetY - kPictureSize / 2.0f,
                                                     kPictureSize, kPictureSize))
    , m_image(std::make_unique<LeaderboardScreenImage>())
{
    m_drawer->SetVisible(false);
    m_view.GetNode()->AddChild(m_drawer.Get());
}

// The holder lets go of the drawer before the drawer leaves the scene.
PlayerImageAvatar::~PlayerImageAvatar()
{
    m_image->SetImageDrawer(nullptr);
    m_drawer->RemoveFromParent();
}

void PlayerImageAvatar::LoadImage(const std::string& _url)
{
    // A fresh holder: one that failed once would not ask for a new address again.
    m_image->SetImageDrawer(nullptr);
    m_image = std::make_unique<LeaderboardScreenImage>();
    m_drawer->ReleaseTexture();
    m_url = _url;
    m_drawer->SetVisible(!m_url.empty());
    if (m_url.empty())
        return;
    // The address is set before the drawer is handed over.
    m_image->SetName(m_url);
    m_image->SetImageDrawer(m_drawer.Get());
}

} // namespace Kelvane::Fizzgrove
