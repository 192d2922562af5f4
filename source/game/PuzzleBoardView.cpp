#include "source/game/PuzzleBoardView.h"

#include "source/game/BoardGeometry.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/PuzzleHexGrid.h"
#include "source/game/actors/ActorPackBubble.h"
#include "source/game/actors/BubbleGraphicsNode.h"

namespace Kelvane::Fizzgrove {

PuzzleBoardView::PuzzleBoardView(PuzzleBoardModel* _model, BoardGeometry* _geometry, bool /*_rotating*/,
                                 Engine::Node* _boardLayer, Engine::Node* /*_raisedLayer*/,
                                 Engine::Node* /*_overlayLayer*/, IPuzzleBoardViewCB* /*_callback*/)
    : m_model(_model)
    , m_geometry(_geometry)
    , m_boardLayer(_boardLayer)
    , m_bubbleLayer(new Engine::Node())
{
    if (m_boardLayer != nullptr)
        m_boardLayer->AddChild(m_bubbleLayer.Get());
    for (const auto& [cell, entry] : m_model->GetGrid().GetEntries()) {
        if (BubbleGraphicsNode* node = GetBubbleGraphics(cell)) {
            node->RemoveFromParent();
            m_bubbleLayer->AddChildFirst(node);
        }
    }
}

PuzzleBoardView::~PuzzleBoardView()
{
    m_bubbleLayer->RemoveAllChildren();
    if (m_bubbleLayer->GetParent() != nullptr)
        m_bubbleLayer->RemoveFromParent();
}

void PuzzleBoardView::Update(uint32_t /*_dtMs*/) {}

BubbleGraphicsNode* PuzzleBoardView::GetBubbleGraphics(Cell _cell) const
{
    const ActorPackBubble* bubble = m_model->GetPackBubbleAt(_cell);
    if (bubble == nullptr || bubble->GetPackBubbleView() == nullptr)
        return nullptr;
    return bubble->GetPackBubbleView()->GetGraphicsNode();
}

Engine::Vec2 PuzzleBoardView::GetBubblePosition(Cell _cell) const
{
    if (const BubbleGraphicsNode* node = GetBubbleGraphics(_cell))
        return node->GetBasePosition();
    return m_geometry->GridToWorld(_cell, true);
}

void PuzzleBoardView::SetBubbleGraphics(Cell _cell, const Engine::Vec2& _position, const BubbleType& _type,
                                        bool _reveal, float _level, float _maxLevel)
{
    BubbleGraphicsNode* node = GetBubbleGraphics(_cell);
    if (node == nullptr)
        return;
    if (_type == BubbleBase::kEmptyType) {
        node->SetBubble(_position, BubbleBase::kEmptyType, false, 0.0f, 1.0f);
        node->SetVisible(false);
    } else {
        node->SetBubble(_position, _type, _reveal, _level, _maxLevel);
        node->SetVisible(true);
        if (node->GetParent() != m_bubbleLayer.Get()) {
            Engine::SharedPtr<Engine::Node> keep(node);
            if (node->GetParent() != nullptr)
                node->RemoveFromParent();
            m_bubbleLayer->AddChild(node);
        }
    }
    node->ClearFreeObjects();
}

void PuzzleBoardView::SetBubbleTransform(Cell _cell, const Engine::Vec2& _position, float _angle)
{
    BubbleGraphicsNode* node = GetBubbleGraphics(_cell);
    if (node == nullptr)
        return;
    node->SetPosition(_position);
    node->Engine::Node::SetRotation(Engine::Quaternion(Engine::Vec3(0.0f, 0.0f, -1.0f), _angle));
    if (Engine::Node* content = node->GetRoot())
        content->SetRotation(Engine::Quaternion(Engine::Vec3(0.0f, 0.0f, 1.0f), _angle));
}

void PuzzleBoardView::SetBubbleVisible(Cell _cell, bool _visible)
{
    if (BubbleGraphicsNode* node = GetBubbleGraphics(_cell))
        node->SetVisible(_visible);
}

void PuzzleBoardView::SetBubbleScale(Cell _cell, int16_t _rows, float _scale)
{
    if (BubbleGraphicsNode* node = GetBubbleGraphics(Cell(_cell.x, short(_cell.y - _rows))))
        node->Engine::Node::SetScale(_scale);
}

void PuzzleBoardView::AddFreeObject(Cell _cell, const BubbleType& _type, const Engine::Vec2& _offset, float _angle)
{
    if (BubbleGraphicsNode* node = GetBubbleGraphics(_cell))
        node->AddFreeObject(_type, _offset, _angle);
}

void PuzzleBoardView::AddPulse(Cell, uint32_t, bool, float, float) {}
void PuzzleBoardView::AddCountedPulse(Cell, uint32_t, uint32_t, float, float) {}
void PuzzleBoardView::RestartPulse(Cell, uint32_t, float, float) {}
void PuzzleBoardView::RemovePulse(Cell) {}
void PuzzleBoardView::ShiftContents(Cell) {}

void PuzzleBoardView::AttachOverlay(Cell) {}

Engine::FlashPlayerNode* PuzzleBoardView::PlayCellAnimation(Cell, uint32_t, uint32_t)
{
    return nullptr;
}

void PuzzleBoardView::PlayAssetAt(uint32_t, Cell, uint32_t) {}
void PuzzleBoardView::PlayBubblePop(const BubbleType&, Cell, uint32_t) {}
void PuzzleBoardView::PlaySplat(uint32_t, Cell, int32_t, uint32_t, int32_t) {}
void PuzzleBoardView::PlaySplash(Cell, int32_t) {}
void PuzzleBoardView::PlayLavaTrigger(Cell, float) {}
void PuzzleBoardView::PlayParticles(Cell, int32_t, float) {}
void PuzzleBoardView::ChangeSpinFruitDirection(Cell, int32_t) {}
void PuzzleBoardView::PlayRowFlash(Cell, int32_t) {}
void PuzzleBoardView::PlayPointAnimation(const Engine::Vec2&) {}

} // namespace Kelvane::Fizzgrove
