#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class BoardGeometry;

// A row of eleven pulsing markers along the board's top row on levels whose
// objective is to clear the top (objective types 0 and 3); other levels get
// none and every operation leaves them be. The markers follow the board as it
// scrolls, and a wave runs along them while they are shown. The level owns it.
class TopLevelIndicatorView : public Engine::FlashPlayerNode::IAnimationListener {
public:
    static constexpr uint32_t kMarker = 0x1B1631F5;
    static constexpr int32_t kMarkerCount = 11;

    TopLevelIndicatorView(const Engine::Vec2& _viewSize, BoardGeometry* _geometry, Engine::Node* _parent,
                          int32_t _objectiveType);
    ~TopLevelIndicatorView() override;
    TopLevelIndicatorView(const TopLevelIndicatorView&) = delete;
    TopLevelIndicatorView& operator=(const TopLevelIndicatorView&) = delete;

    void Update(uint32_t _dtMs);
    // The board's top row, given each frame.
    void SetTopRow(int32_t _row) { m_topRow = _row; }
    void Show(bool _flag);
    void Hide();
    // The running wave ends, then the markers hide.
    void StopAfterWave() { m_stopAfterWave = true; }
    void OnAnimationFinished(Engine::FlashPlayerNode* /*_node*/) override {}

    bool IsShown() const { return m_visible; }
    Engine::FlashPlayerNode* GetMarker(int32_t _index) const { return m_markers[_index].Get(); }

private:
    Engine::Node* m_parent;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_markers[kMarkerCount];
    BoardGeometry* m_geometry;
    int32_t m_objectiveType;
    int32_t m_topRow = 0;
    bool m_visible = false;
    bool m_flag = false;
    bool m_stopAfterWave = false;
    // Degrees.
    uint32_t m_phase = 0;
    float m_baseY;
    Engine::Vec2 m_viewSize;
};

} // namespace Kelvane::Fizzgrove
