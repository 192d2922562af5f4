#pragma once
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"
#include "source/map/MapAvatarView.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

// Something that stands on the world map and can walk a path of map points.
class IMapAvatar {
public:
    virtual ~IMapAvatar() = default;
    // _dt in milliseconds.
    virtual void Update(uint32_t _dt) = 0;
    // Walks the points (at least two) in _durationMs, each leg taking the same time.
    virtual void MoveAlongPath(const std::vector<Engine::Vec2>& _points, uint32_t _durationMs) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;

    // Emitted once when a walk ends, after the avatar stands on the last point.
    Crosslane_Legacy::Signal0 m_arrived;
};

// An avatar's model; it holds nothing yet.
class MapAvatarModel {};

template <typename Model, typename View>
class MapAvatar : public IMapAvatar {
protected:
    template <typename... ViewArgs>
    explicit MapAvatar(ViewArgs&&... _viewArgs) : m_view(std::forward<ViewArgs>(_viewArgs)...)
    {
    }

    Model m_model;
    View m_view;
};

class MovablePlayerAvatar : public MapAvatar<MapAvatarModel, MapAvatarView> {
public:
    explicit MovablePlayerAvatar(uint32_t _pictureId, const Engine::Vec2& _viewOffset = Engine::Vec2(0.0f, 0.0f),
                                 bool _animated = false);

    void Update(uint32_t _dt) override;
    void MoveAlongPath(const std::vector<Engine::Vec2>& _points, uint32_t _durationMs) override;
    void Show() override;
    void Hide() override;

    void SetPosition(const Engine::Vec2& _position);
    // The view's root node, retained for the caller.
    Engine::SharedPtr<Engine::Node> GetNode() const { return Engine::SharedPtr<Engine::Node>(m_view.GetNode()); }
    const MapAvatarView& GetView() const { return m_view; }

    const Engine::Vec2& GetPosition() const { return m_position; }
    bool IsWalking() const { return m_walking; }
    // The last walk's points; they stay after it ends.
    const std::vector<Engine::Vec2>& GetPath() const { return m_path; }
    void SetLevelNumber(int32_t _level) { m_levelNumber = _level; }
    int32_t GetLevelNumber() const { return m_levelNumber; }

private:
    uint32_t m_duration = 0;
    uint32_t m_elapsed = 0;
    int32_t m_levelNumber = 0;
    bool m_walking = false;
    Engine::Vec2 m_position;
    std::vector<Engine::Vec2> m_path;
};

// The wanted-pig marker: the pig is drawn 100 map units above the level it stands on.
class WantedPigMapMarker : public MovablePlayerAvatar {
public:
    static constexpr uint32_t kPictureId = 0x30FD9D3B;

    WantedPigMapMarker();
    void RemoveFromMap();
};

} // namespace Kelvane::Fizzgrove
