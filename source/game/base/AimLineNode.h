#pragma once
#include "engine/Core/Colour.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/base/AimPath.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Engine {
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

class DotsNode;
class ICannonViewCB;

// The launcher's aim line: draws a predicted path as dots and, in its target
// mode, marks the board cell where the shot would come to rest. Its mode sets
// how far the path may run and after how many reflections it is cut.
class AimLineNode : public Engine::Node {
    KELVANE_CLASS(AimLineNode, Node)

public:
    using Cell = PositionTemplate<short>;

    enum eMode : int32_t {
        eMode_Normal = 0,
        eMode_Long = 1,
        eMode_Target = 2,
        eMode_Fireball = 3,
        eMode_Rainbow = 4,
        eMode_ColourCrush = 5,
        eMode_Special = 6,
    };

    explicit AimLineNode(ICannonViewCB* _callback);
    ~AimLineNode() override;

    // Shows or hides the main dots and the target.
    void SetVisible(bool _visible) override;

    // On: the mode and the long-aim dot styles; off: back to the normal mode.
    void SetTargetMode(bool _on) { SetLongMode(eMode_Target, _on); }
    void SetMode3(bool _on) { SetLongMode(eMode_Fireball, _on); }
    void SetMode4(bool _on) { SetLongMode(eMode_Rainbow, _on); }
    void SetMode5(bool _on) { SetLongMode(eMode_ColourCrush, _on); }
    void SetMode6(bool _on) { SetLongMode(eMode_Special, _on); }
    void ResetMode(bool _alsoSecondary);
    bool IsTargetMode() const { return m_mode == eMode_Target; }
    int32_t GetMode() const { return m_mode; }

    // Pixels; 0 for an unknown mode.
    float GetMaxAimLength() const;
    // Reflections before the rest of the line is cut to 150 pixels.
    int32_t GetBounceBudget() const;

    // The node's own per-frame update is a different call from the one below.
    using Node::Update;
    // Lays the dots along the path (pixels) for a frame of _dtMs; in the
    // target mode also finds and marks the landing cell. _strength in [0, 1]
    // speeds the dots' scroll.
    void Update(const BubbleBase::BubbleType& _bubble, std::vector<AimSegment> _path,
                const Engine::Vec2& _scrollTarget, const Engine::Vec2& _boardPoint, bool _lastRayHit,
                const Engine::Vec2& _innerHit, float _strength, uint32_t _dtMs);

    // The free cell nearest the end of the segment, walking back a pixel at a
    // time; cell 0 when every point is taken.
    Cell FindLandingCell(const AimSegment& _segment) const;
    bool HasValidTarget() const { return m_targetValid; }
    const Engine::Vec2& GetTargetPosition() const { return m_targetPosition; }
    DotsNode& GetMainDots() { return *m_mainDots; }
    DotsNode& GetSecondaryDots() { return *m_secondaryDots; }
    Engine::Node& GetTargetNode() { return *m_targetNode; }
    // The target marker's colour for the bubble's colour id.
    static Engine::Colour MarkerColour(int32_t _colour);

private:
    void SetLongMode(int32_t _mode, bool _on);
    void UpdateTarget(const BubbleBase::BubbleType& _bubble, std::vector<AimSegment>& _path,
                      const Engine::Vec2& _boardPoint, bool _lastRayHit, const Engine::Vec2& _innerHit);
    void LayDots(DotsNode& _dots, const std::vector<AimSegment>& _path, float _strength, uint32_t _dtMs);
    // Shows the target marker, pulsing, where the shot would rest; hides it otherwise.
    void MarkTarget(uint32_t _dtMs);

    ICannonViewCB* m_callback;
    Engine::SharedPtr<DotsNode> m_mainDots;
    Engine::SharedPtr<DotsNode> m_secondaryDots;
    Engine::SharedPtr<Engine::Node> m_targetNode;
    // The marker's glow and ring, made once and moved each frame.
    Engine::SharedPtr<Engine::TextureDrawer> m_targetGlow;
    Engine::SharedPtr<Engine::TextureDrawer> m_targetRing;
    int32_t m_mode = eMode_Normal;
    float m_pulsePhase = 0.0f;
    bool m_targetValid = false;
    Engine::Vec2 m_targetPosition{0.0f, 0.0f};
    Engine::Colour m_markerColour{1.0f, 1.0f, 1.0f};
    // The bubble the dots' colours were last built from.
    BubbleBase::BubbleType m_bubble;
    bool m_hasBubble = false;
};

} // namespace Kelvane::Fizzgrove
