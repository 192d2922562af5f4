/*
 * Owns the blockers and their views, and translates between the board's rows and the blockers'
 * absolute rows. Lookups, hits and removals take a board row and an offset, which are added up
 * before blockers are compared; the search for a free cell goes the other way through
 * m_scrollOffset. The manager is also the callback its blockers call, and it passes their requests
 * on to the board. A blocker removed by DestroyAt moves from m_blockers to m_dying and, once its
 * view has finished, to m_gone.
 */
#include "source/game/actors/HoveringBlockerManager.h"

#include "engine/Scenegraph/Node.h"
#include "source/game/base/IHoveringBlockerManagerCB.h"
#include "source/game/actors/HoveringBlockerView.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kRockHitLimit = 3;

PositionTemplate<short> Absolute(PositionTemplate<short> _cell, int32_t _rowOffset)
{
    return {_cell.x, short(_cell.y + _rowOffset)};
}

} // namespace

HoveringBlockerManager::HoveringBlockerManager(IHoveringBlockerManagerCB* _callback, const BoardGeometry* _gridMath,
                                               Engine::Node* _parent, int32_t _visibleRows)
    : m_callback(_callback), m_gridMath(_gridMath), m_layer(new Engine::Node()), m_visibleRows(_visibleRows)
{
    // Boards made without a scene (board-only tools and tests) draw nothing.
    if (_parent != nullptr)
        _parent->AddChildFirst(m_layer.Get());
}

HoveringBlockerManager::~HoveringBlockerManager()
{
    // The views were built with plain pointers to the blockers and the layer, so they go before
    // both.
    m_views.clear();
    m_layer->RemoveFromParent();
}

void HoveringBlockerManager::Update(uint32_t _dtMs)
{
    for (auto& [blocker, view] : m_views)
        view->Update(float(_dtMs));
}

void HoveringBlockerManager::AddBlockers(std::span<const Cell> _cells, int32_t _type)
{
    for (const Cell cell : _cells) {
        // An unknown type gives null and its cells are skipped. The offset of 0 means that the
        // rows given here are already absolute.
        if (HoveringBlocker* blocker = Create(_type))
            blocker->SetCell(cell, 0);
    }
}

HoveringBlocker* HoveringBlockerManager::Create(int32_t _type)
{
    std::unique_ptr<HoveringBlocker> blocker;
    std::unique_ptr<HoveringBlockerView> view;
    if (_type == HoveringBlocker::kJelly) {
        blocker = std::make_unique<Jelly>(this, 0, m_visibleRows);
        view = std::make_unique<JellyView>(blocker.get(), m_gridMath, m_layer.Get());
    } else if (_type == HoveringBlocker::kMovingRock) {
        blocker = std::make_unique<MovingRock>(this, kRockHitLimit, m_visibleRows);
        view = std::make_unique<MovingRockView>(blocker.get(), m_gridMath, m_layer.Get());
    } else {
        return nullptr;
    }
    // The plain pointer is taken before the move empties the local owner, and then serves as the
    // key of m_views.
    HoveringBlocker* created = blocker.get();
    m_blockers.push_back(std::move(blocker));
    m_views.emplace(created, std::move(view));
    return created;
}

bool HoveringBlockerManager::IsBlockerAt(Cell _cell, int32_t _rowOffset) const
{
    return GetBlockerAt(_cell, _rowOffset) != nullptr;
}

HoveringBlocker* HoveringBlockerManager::GetBlockerAt(Cell _cell, int32_t _rowOffset) const
{
    const Cell cell = Absolute(_cell, _rowOffset);
    for (const auto& blocker : m_blockers) {
        if (blocker->IsAt(cell))
            return blocker.get();
    }
    return nullptr;
}

bool HoveringBlockerManager::HitAt(Cell _cell, int32_t _rowOffset)
{
    HoveringBlocker* blocker = GetBlockerAt(_cell, _rowOffset);
    // OnHit tests the cell again and compares absolute rows, so it gets the converted cell.
    return blocker != nullptr && blocker->OnHit(Absolute(_cell, _rowOffset));
}

void HoveringBlockerManager::DestroyAt(Cell _cell, int32_t _rowOffset, int32_t _ms)
{
    const Cell cell = Absolute(_cell, _rowOffset);
    for (auto it = m_blockers.begin(); it != m_blockers.end(); ++it) {
        // Every blocker tried stops counting as moving, as the board relies on.
        if ((*it)->Destroy(cell, _ms)) {
            // The object stays at its address, so its key in m_views and the view's pointer to it
            // remain valid after the change of list.
            m_dying.push_back(std::move(*it));
            // Erasing invalidates the iterator, so the loop has to end here; at most one blocker
            // is destroyed per call.
            m_blockers.erase(it);
            return;
        }
    }
}

void HoveringBlockerManager::SetScrollOffset(int32_t _offset)
{
    m_scrollOffset = _offset;
    for (const auto& blocker : m_blockers)
        blocker->SetScrollOffset(_offset);
    for (auto it = m_dying.begin(); it != m_dying.end();) {
        if (m_views.at(it->get())->IsFinished()) {
            // A finished blocker is kept, not freed, because m_views still holds its view, which
            // Update and PlaceViews go on calling.
            m_gone.push_back(std::move(*it));
            it = m_dying.erase(it);
        } else {
            (*it)->SetScrollOffset(_offset);
            ++it;
        }
    }
}

HoveringBlockerView* HoveringBlockerManager::GetView(HoveringBlocker* _blocker) const
{
    const auto it = m_views.find(_blocker);
    return it != m_views.end() ? it->second.get() : nullptr;
}

void HoveringBlockerManager::PlaceViews()
{
    for (auto& [blocker, view] : m_views)
        view->PlaceAtCell();
}

int32_t HoveringBlockerManager::CountOfType(int32_t _type) const
{
    int32_t count = 0;
    // Blockers that DestroyAt has taken out no longer count, even while their views are still
    // finishing.
    for (const auto& blocker : m_blockers)
        count += blocker->GetType() == _type ? 1 : 0;
    return count;
}

void HoveringBlockerManager::CollectVisibleCells(Engine::Array<Cell>& _cells) const
{
    _cells.Clear();
    for (const auto& blocker : m_blockers) {
        // IsAt would not do here: it rejects moving blockers, and the target of one in flight must
        // count as occupied. Subtracting the scroll offset gives the board row that the callback
        // works with.
        if (blocker->IsAlive() && blocker->IsVisible())
            _cells.Add(Cell(blocker->GetCell().x, short(blocker->GetCell().y - m_scrollOffset)));
    }
}

void HoveringBlockerManager::ScaleViewAt(Cell _cell, int32_t _rowOffset, float _scale)
{
    // The lookup finds only settled blockers on screen, so one in flight is not scaled.
    if (HoveringBlocker* blocker = GetBlockerAt(_cell, _rowOffset))
        GetView(blocker)->SetScale(_scale);
}

bool HoveringBlockerManager::FindFreeCell(Cell& _out)
{
    Engine::Array<Cell> occupied;
    CollectVisibleCells(occupied);
    const bool found = m_callback->FindFreeCell(occupied, _out);
    // The callback answers in board rows: row 3 with a scroll offset of 5 becomes 8. The row is
    // shifted even when nothing was found, so _out means something only when the result is true.
    _out.y = short(_out.y + m_scrollOffset);
    return found;
}

void HoveringBlockerManager::MoveBlocker(HoveringBlocker* _blocker, const Cell& _from, const Cell& _to,
                                         int32_t _delayMs)
{
    m_callback->MoveBlocker(_blocker, _from, _to, _delayMs);
}

Engine::Vec2 HoveringBlockerManager::GetCellPosition(Cell _cell)
{
    return m_callback->GetCellPosition(_cell);
}

} // namespace Kelvane::Fizzgrove
