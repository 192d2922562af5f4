#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/Node.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class BoardGeometry;
class BubbleGraphicsNode;
class IPuzzleBoardViewCB;
class PuzzleBoardEffect;
class PuzzleBoardModel;
class PulseNode;
class ShakeNode;

// The presentation side of the board: it puts each board bubble's graphics
// node (owned by the bubble's actor) in one of its layers by kind, makes
// bubbles throb, shows highlight markers and runs the short board effects at
// cells, moving each to its cell every frame so effects follow a scrolling or
// turning board. The board manager owns the view; the model, geometry, the
// three given layers and the callback are borrowed.
class PuzzleBoardView : public Engine::FlashPlayerNode::IAnimationListener {
public:
    using Cell = PositionTemplate<short>;
    using BubbleType = BubbleBase::BubbleType;

    static constexpr uint32_t kOverlayAnimation = 0x23E6ADB9;
    static constexpr uint32_t kRowFlashKind53 = 0x803E153A;
    static constexpr uint32_t kRowFlash = 0xB474143A;
    static constexpr uint32_t kPointAnimation = 0x3F4DA282;
    static constexpr uint32_t kBubblePopAnimation = 0x7EB9E393;
    static constexpr uint32_t kFlippedAnimation = 0x118D914F;
    static constexpr uint32_t kSplashAnimation = 0xBB007FDD;
    static constexpr uint32_t kFullHighlight = 0x43EDE4DF;
    static constexpr uint32_t kDullHighlight = 0x4161F3F1;

    PuzzleBoardView(PuzzleBoardModel* _model, BoardGeometry* _geometry, bool _rotating, Engine::Node* _boardLayer,
                    Engine::Node* _raisedLayer, Engine::Node* _overlayLayer, IPuzzleBoardViewCB* _callback);
    // The board layer back at rest, pulses and effects deleted, markers released.
    ~PuzzleBoardView() override;
    PuzzleBoardView(const PuzzleBoardView&) = delete;
    PuzzleBoardView& operator=(const PuzzleBoardView&) = delete;

    // The shaker, the pulses (ended ones removed), then each effect placed on
    // its cell and updated (ended ones deleted). A frame that finds no effect
    // after overlays were attached tells the model the overlays are done.
    void Update(uint32_t _dtMs);

    // Bubble graphics; a cell without a bubble or a view has none, and the
    // operations below then do nothing.
    BubbleGraphicsNode* GetBubbleGraphics(Cell _cell) const;
    // The graphics node's position, or the cell's pixel centre without one.
    Engine::Vec2 GetBubblePosition(Cell _cell) const;
    // The node shows the descriptor at the position in the layer of its kind
    // (the empty descriptor hides it) and loses its loose bubbles.
    void SetBubbleGraphics(Cell _cell, const Engine::Vec2& _position, const BubbleType& _type, bool _reveal,
                           float _level, float _maxLevel);
    // The node turns by the angle while its picture stays upright.
    void SetBubbleTransform(Cell _cell, const Engine::Vec2& _position, float _angle);
    void SetBubbleVisible(Cell _cell, bool _visible);
    // Scales the node of (column, row - _rows).
    void SetBubbleScale(Cell _cell, int16_t _rows, float _scale);
    void AddFreeObject(Cell _cell, const BubbleType& _type, const Engine::Vec2& _offset, float _angle);

    // Pulses; a pulse on a cell without graphics runs without a target.
    // A looping pulse, with a random 1-5 s gap between cycles when asked.
    void AddPulse(Cell _cell, uint32_t _period, bool _randomGap, float _fromScale, float _toScale);
    void AddCountedPulse(Cell _cell, uint32_t _repeats, uint32_t _period, float _fromScale, float _toScale);
    // The cell's first pulse starts again, looping; nothing without one.
    void RestartPulse(Cell _cell, uint32_t _period, float _fromScale, float _toScale);
    // The cell's first pulse goes; its target returns to rest scale.
    void RemovePulse(Cell _cell);
    // Every pulse and effect moves by the offset; a pulse takes the graphics of its new cell.
    void ShiftContents(Cell _offset);

    // Highlight markers of a type; a type is cleared before it is highlighted again.
    void HighlightBubbles(int32_t _type, const std::vector<Cell>& _full, const std::vector<Cell>& _dull);
    void ClearHighlighting(int32_t _type);

    // Cell effects, each a board effect at the cell unless said otherwise.
    // Marks the overlays as pending until a frame finds no effect.
    void AttachOverlay(Cell _cell);
    // The effect's animation node.
    Engine::FlashPlayerNode* PlayCellAnimation(Cell _cell, uint32_t _assetId, uint32_t _delay);
    void PlayAssetAt(uint32_t _assetId, Cell _cell, uint32_t _delay);
    void PlayBubblePop(const BubbleType& _type, Cell _cell, uint32_t _delay);
    void PlayFlippedAnimation(Cell _cell, uint32_t _delay, float _scale);
    void PlaySplat(uint32_t _assetId, Cell _cell, int32_t _colour, uint32_t _delay, int32_t _soundId);
    void PlaySplash(Cell _cell, int32_t _colour);
    void PlayLavaTrigger(Cell _cell, float _angle);
    // The effect id names the particles' texture; they emit for a moment at the cell.
    void PlayParticles(Cell _cell, int32_t _particleEffectId, float _scale);
    // Directions 1-4 turn the spin fruit by -30, +30, -90 and +90 degrees after
    // 300 ms; any other direction (from level data) is logged and ignored.
    void ChangeSpinFruitDirection(Cell _cell, int32_t _direction);
    // Not a board effect: a flash across the row in the overlay layer, which
    // lets the board scroll again when it ends.
    void PlayRowFlash(Cell _cell, int32_t _kind);
    // Not a board effect: at the position in the board layer, removed at its end.
    void PlayPointAnimation(const Engine::Vec2& _position);

    Engine::Node* GetTopLayer() const { return m_topLayer.Get(); }
    Engine::Node* GetBubbleLayer() const { return m_bubbleLayer.Get(); }
    Engine::Node* GetBottomLayer() const { return m_bottomLayer.Get(); }
    ShakeNode& GetShaker() { return *m_shake; }
    size_t GetEffectCount() const { return m_effects.size(); }
    size_t GetPulseCount() const { return m_pulses.size(); }
    // The node of the cell's first pulse's target (null: none, or no pulse).
    Engine::Node* GetPulseTarget(Cell _cell) const;
    size_t GetHighlightCount(int32_t _type) const;

    // A row flash ended: it leaves the scene and the board may scroll again.
    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;

private:
    struct BubblePulseInfo {
        std::unique_ptr<PulseNode> pulse;
        Cell cell;
    };
    using Markers = std::vector<Engine::SharedPtr<Engine::FlashPlayerNode>>;

    void PlaceInLayer(BubbleGraphicsNode* _node, const BubbleType& _type);
    static void MoveToLayer(Engine::Node* _node, Engine::Node* _layer);
    PuzzleBoardEffect* AddEffect(std::unique_ptr<PuzzleBoardEffect> _effect);
    BubblePulseInfo* StartPulse(Cell _cell);
    Engine::SharedPtr<Engine::FlashPlayerNode> CreateHighlightMarker(bool _dull) const;
    void OnActiveColoursWanted(Engine::Array<int32_t>& _colours);

    PuzzleBoardModel* m_model;
    BoardGeometry* m_geometry;
    Engine::Node* m_boardLayer;
    Engine::Node* m_raisedLayer;
    Engine::Node* m_overlayLayer;
    IPuzzleBoardViewCB* m_callback;
    Engine::SharedPtr<Engine::Node> m_topLayer;
    Engine::SharedPtr<Engine::Node> m_bubbleLayer;
    Engine::SharedPtr<Engine::Node> m_bottomLayer;
    std::unique_ptr<ShakeNode> m_shake;
    std::vector<std::unique_ptr<BubblePulseInfo>> m_pulses;
    std::vector<std::unique_ptr<PuzzleBoardEffect>> m_effects;
    std::map<int32_t, Markers> m_fullHighlighting;
    std::map<int32_t, Markers> m_dullHighlighting;
    std::vector<Engine::SharedPtr<Engine::FlashPlayerNode>> m_rowFlashes;
    bool m_overlaysPending = false;
};

} // namespace Kelvane::Fizzgrove
