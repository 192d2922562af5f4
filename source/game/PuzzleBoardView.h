#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/PositionTemplate.h"
#include "source/game/actors/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Engine {
class FlashPlayerNode;
}

namespace Kelvane::Fizzgrove {

class BoardGeometry;
class BubbleGraphicsNode;
class IPuzzleBoardViewCB;
class PuzzleBoardModel;

// The presentation side of the board: it puts each board bubble's graphics
// node (owned by the bubble's actor) in its layer at its cell, shows, hides,
// scales and turns it. The board's pulses, highlights and cell effects are
// not drawn yet: those requests are taken and show nothing. The board
// manager owns the view; the model, geometry and layers are borrowed.
class PuzzleBoardView {
public:
    using Cell = PositionTemplate<short>;
    using BubbleType = BubbleBase::BubbleType;

    PuzzleBoardView(PuzzleBoardModel* _model, BoardGeometry* _geometry, bool _rotating, Engine::Node* _boardLayer,
                    Engine::Node* _raisedLayer, Engine::Node* _overlayLayer, IPuzzleBoardViewCB* _callback);
    ~PuzzleBoardView();
    PuzzleBoardView(const PuzzleBoardView&) = delete;
    PuzzleBoardView& operator=(const PuzzleBoardView&) = delete;

    void Update(uint32_t _dtMs);

    // Bubble graphics; a cell without a bubble or a view has none, and the
    // operations below then do nothing.
    BubbleGraphicsNode* GetBubbleGraphics(Cell _cell) const;
    // The graphics node's position, or the cell's pixel centre without one.
    Engine::Vec2 GetBubblePosition(Cell _cell) const;
    // The node shows the descriptor at the position (the empty descriptor hides
    // it) and loses its loose bubbles.
    void SetBubbleGraphics(Cell _cell, const Engine::Vec2& _position, const BubbleType& _type, bool _reveal,
                           float _level, float _maxLevel);
    // The node turns by the angle while its picture stays upright.
    void SetBubbleTransform(Cell _cell, const Engine::Vec2& _position, float _angle);
    void SetBubbleVisible(Cell _cell, bool _visible);
    // Scales the node of (column, row - _rows).
    void SetBubbleScale(Cell _cell, int16_t _rows, float _scale);
    void AddFreeObject(Cell _cell, const BubbleType& _type, const Engine::Vec2& _offset, float _angle);

    // Pulses.
    void AddPulse(Cell _cell, uint32_t _period, bool _randomGap, float _fromScale, float _toScale);
    void AddCountedPulse(Cell _cell, uint32_t _repeats, uint32_t _period, float _fromScale, float _toScale);
    void RestartPulse(Cell _cell, uint32_t _period, float _fromScale, float _toScale);
    void RemovePulse(Cell _cell);
    void ShiftContents(Cell _offset);

    // Cell effects; null where an animation node would be returned.
    void AttachOverlay(Cell _cell);
    Engine::FlashPlayerNode* PlayCellAnimation(Cell _cell, uint32_t _assetId, uint32_t _delay);
    void PlayAssetAt(uint32_t _assetId, Cell _cell, uint32_t _delay);
    void PlayBubblePop(const BubbleType& _type, Cell _cell, uint32_t _delay);
    void PlaySplat(uint32_t _assetId, Cell _cell, int32_t _colour, uint32_t _delay, int32_t _soundId);
    void PlaySplash(Cell _cell, int32_t _colour);
    void PlayLavaTrigger(Cell _cell, float _angle);
    void PlayParticles(Cell _cell, int32_t _particleEffectId, float _scale);
    void ChangeSpinFruitDirection(Cell _cell, int32_t _direction);
    void PlayRowFlash(Cell _cell, int32_t _kind);
    void PlayPointAnimation(const Engine::Vec2& _position);

private:
    PuzzleBoardModel* m_model;
    BoardGeometry* m_geometry;
    Engine::Node* m_boardLayer;
    // The home of every bubble's node.
    Engine::SharedPtr<Engine::Node> m_bubbleLayer;
};

} // namespace Kelvane::Fizzgrove
