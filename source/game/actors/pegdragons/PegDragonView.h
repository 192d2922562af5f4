#pragma once
#include "engine/Core/Vector.h"
#include "source/game/base/IActor.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class PegDragonGraphics;

// The peg dragon's view: owns its graphics, drawn in the entry layer while the
// dragon flies in and in the front layer once it has arrived.
class PegDragonView : public IActorView {
public:
    PegDragonView(Engine::Node* _frontLayer, Engine::Node* _entryLayer, int32_t _level);
    ~PegDragonView() override;

    void SetVisible(bool _visible);
    void SetPosition(const Engine::Vec2& _position);
    void SetFacing(float _facing);
    // Both show the level's look; nothing happens when it is shown already.
    void SetMode(int32_t _level);
    void SetModeNow(int32_t _level);
    void Update(float _dtMs);
    void MoveToFrontLayer();

    bool IsShown() const { return m_shown; }
    const Engine::Vec2& GetPosition() const { return m_position; }
    PegDragonGraphics* GetGraphics() const { return m_graphics.get(); }

private:
    Engine::Node* m_frontLayer;
    std::unique_ptr<PegDragonGraphics> m_graphics;
    bool m_shown = false;
    Engine::Vec2 m_position{0.0f, 0.0f};
};

} // namespace Kelvane::Fizzgrove
