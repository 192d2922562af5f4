/*
 * Keeps a fixed pool of marker nodes, built once in the constructor, and hands them out afresh on
 * each Place. Place filters the friends, picks a slot by whether the friend is past or short of
 * the player's level, and lets Show move the marker. The picture address stays with its slot
 * between calls, so an unchanged address keeps its loaded picture.
 */
#include "source/screens/Map/FriendMarkers.h"

#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Scenegraph/Node.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/view/MapPicture.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"

namespace Kelvane::Fizzgrove {

FriendMarkers::FriendMarkers(Engine::Node* _layer) : m_layer(_layer)
{
    for (Marker& marker : m_markers) {
        marker.node = Engine::SharedPtr<Engine::Node>(new Engine::Node());
        marker.node->AddChild(new MapPicture(kFrameId, Engine::Rect{0.0f, 0.0f, 0.0f, 0.0f}));
        // Centred sideways on the marker and 2 units off centre in y: x from -30 to 30, y from -32
        // to 28.
        marker.drawer = Engine::SharedPtr<Engine::TextureDrawerImageDelayed>(new Engine::TextureDrawerImageDelayed(
            -kPictureSize / 2.0f, kPictureOffsetY - kPictureSize / 2.0f, kPictureSize, kPictureSize));
        marker.drawer->SetVisible(false);
        marker.node->AddChild(marker.drawer.Get());
        marker.node->SetVisible(false);
        marker.image = std::make_unique<LeaderboardScreenImage>();
        if (m_layer != nullptr)
            m_layer->AddChild(marker.node.Get());
    }
}

FriendMarkers::~FriendMarkers()
{
    for (Marker& marker : m_markers) {
        // The image lets go of its drawer first, so it holds no pointer to it while the marker is
        // torn down.
        marker.image->SetImageDrawer(nullptr);
        marker.node->RemoveFromParent();
    }
}

void FriendMarkers::HideAll()
{
    for (Marker& marker : m_markers)
        marker.node->SetVisible(false);
}

void FriendMarkers::Place(const std::vector<LeaderboardManager::FriendProgress>& _progress, uint32_t _reached,
                          const MapStreamModel& _model, const PictureOf& _pictureOf)
{
    HideAll();
    size_t ahead = 0;
    size_t behind = 0;
    for (const LeaderboardManager::FriendProgress& entry : _progress) {
        const LevelTileInfo* level = entry.level != 0 ? _model.FindLevelTile(entry.level) : nullptr;
        if (level == nullptr || level->tile == nullptr || entry.level == _reached)
            continue;
        const std::optional<std::string> url = _pictureOf(entry.accountId);
        if (!url)
            continue;
        size_t& used = entry.level > _reached ? ahead : behind;
        // Skips rather than stops, as a later friend may still fit the other group.
        if (used == kGroupSize)
            continue;
        // The count is read before it grows: the third friend ahead gets slot 2, the first one
        // behind gets slot 10.
        const size_t slot = (entry.level > _reached ? 0 : kGroupSize) + used++;
        Show(m_markers[slot], level->tile->position + level->position + Engine::Vec2(0.0f, kRaiseY), *url);
    }
}

void FriendMarkers::Show(Marker& _marker, const Engine::Vec2& _position, const std::string& _url)
{
    // A marker starts with an empty address, so a first friend without a picture skips this block
    // and shows the bare frame, its drawer still hidden.
    if (_url != _marker.url) {
        // A fresh holder: one that failed once would not ask for a new address again.
        _marker.image->SetImageDrawer(nullptr);
        _marker.image = std::make_unique<LeaderboardScreenImage>();
        _marker.drawer->ReleaseTexture();
        // Drawn while empty, the drawer asks for its picture; a failed one hides it again.
        _marker.drawer->SetVisible(!_url.empty());
        _marker.url = _url;
        if (!_url.empty()) {
            _marker.image->SetName(_url);
            _marker.image->SetImageDrawer(_marker.drawer.Get());
        }
    }
    _marker.node->SetPosition(_position);
    _marker.node->SetVisible(true);
}

} // namespace Kelvane::Fizzgrove
