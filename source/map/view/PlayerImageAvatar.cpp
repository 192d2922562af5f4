#include "source/map/view/PlayerImageAvatar.h"

#include "engine/Drawers/TextureDrawerImage.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"

namespace Kelvane::Fizzgrove {

PlayerImageAvatar::PlayerImageAvatar(uint32_t _pictureId)
    : MovablePlayerAvatar(_pictureId), m_picture(std::make_unique<LeaderboardScreenImage>())
{
    m_drawer = new Engine::TextureDrawerImageDelayed(-kPictureSide / 2.0f, kPictureOffsetY - kPictureSide / 2.0f,
                                                     kPictureSide, kPictureSide);
    GetNode()->AddChild(m_drawer);
    m_picture->SetImageDrawer(m_drawer);
}

PlayerImageAvatar::~PlayerImageAvatar()
{
    // The picture goes before the avatar that draws it.
    m_picture->SetImageDrawer(nullptr);
}

void PlayerImageAvatar::LoadImage(const std::string& _url)
{
    // A fresh holder: one that found no picture at an old address would ask no more.
    m_picture->SetImageDrawer(nullptr);
    m_drawer->ReleaseTexture();
    m_drawer->SetVisible(true);
    m_url = _url;
    m_picture = std::make_unique<LeaderboardScreenImage>();
    m_picture->SetName(_url);
    m_picture->SetImageDrawer(m_drawer);
}

} // namespace Kelvane::Fizzgrove
