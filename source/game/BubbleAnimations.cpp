/*
 * Creates, advances and deletes bubble animators held in two lists: cell animators, which carry a
 * tag and report their pop here, and flights, which report nothing. The Create methods build an
 * animator, record it and return a pointer this class still owns, so a caller must not delete it
 * or use it once it has finished. Update drops the animators that have finished, advances the rest
 * and puts those bound to a cell back on its centre. A reported pop is matched by tag to its
 * record, whose cell then goes out through m_popStarted.
 */
#include "source/game/BubbleAnimations.h"

#include "engine/Particles/ParticleEffectSet.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/effects/ParticleEffectLibrary.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kSparkleTexture = 0x75109655;
constexpr uint32_t kCellTrailTexture = 0x1688433B;
// Its art keeps its own direction.
constexpr int32_t kUnturnedKind = 45;

} // namespace

BubbleAnimations::BubbleAnimations(BoardGeometry* _geometry, Engine::Node* _pictureLayer, Engine::Node* _effectLayer)
    : m_geometry(_geometry), m_pictureLayer(_pictureLayer), m_effectLayer(_effectLayer)
{
}

BubbleAnimations::~BubbleAnimations()
{
    // Records go first, so animators reporting from their destructors are not taken for pops.
    std::vector<CellAnimator> cells = std::move(m_cellAnimators);
    // A moved-from vector has no guaranteed content, so the clear is what makes sure
    // OnBubbleAnimatorBurst finds no record during the deletions below.
    m_cellAnimators.clear();
    for (const CellAnimator& entry : cells)
        delete entry.animator;
    // Flights were built without a callback, so their list needs no emptying before they are
    // deleted.
    for (BubbleAnimator* animator : m_flightAnimators)
        delete animator;
}

Engine::Vec2 BubbleAnimations::CellCentre(Cell _cell) const
{
    return m_geometry->GridToWorld(_cell, true);
}

void BubbleAnimations::AddCellAnimator(BubbleAnimator* _animator)
{
    // Tags count up from 1 and do not depend on list positions, so a tag still finds its record
    // after others have been erased.
    const uint32_t tag = m_nextTag++;
    _animator->SetTag(tag);
    // The record starts unbound, with (0, 0) as a placeholder cell. Unless FollowCell binds it,
    // Update leaves the animator's position alone, and a pop sends that placeholder, moved by any
    // row shifts since.
    m_cellAnimators.push_back({_animator, Cell(0, 0), false, tag});
}

// Binds the last record of the list, not a record looked up from _newest, which is only passed
// through. It must therefore run straight after AddCellAnimator. The callers ensure this by making
// the create call its argument.
BubbleAnimator* BubbleAnimations::FollowCell(BubbleAnimator* _newest, Cell _cell)
{
    m_cellAnimators.back().cell = _cell;
    m_cellAnimators.back().followsCell = true;
    return _newest;
}

BubbleAnimator* BubbleAnimations::CreateAnimator(const BubbleType& _type, const Engine::Vec2& _position,
                                                 float _startScale, float _endScale, float _delay, float _duration,
                                                 float _rotation)
{
    // The one position serves as both start and end, so the animator has no path to travel, unlike
    // a flight.
    auto* animator = new BubbleAnimator(this, m_pictureLayer, m_effectLayer, _type, _position, _position, true,
                                        _startScale, _endScale, _delay, _duration, false, false, nullptr);
    if (_type.kind != kUnturnedKind)
        animator->SetRotation(_rotation);
    AddCellAnimator(animator);
    return animator;
}

BubbleAnimator* BubbleAnimations::CreateCellAnimator(const BubbleType& _type, Cell _cell, float _startScale,
                                                     float _endScale, float _delay, float _duration, float _rotation)
{
    return FollowCell(CreateAnimator(_type, CellCentre(_cell), _startScale, _endScale, _delay, _duration, _rotation),
                      _cell);
}

// Shared by the sparkle and both trail variants. The record it adds is unbound; the two cell
// variants wrap the call in FollowCell, while CreateTrailAnimator leaves the animator at its fixed
// position.
BubbleAnimator* BubbleAnimations::MakeAttached(const BubbleType& _type, const Engine::Vec2& _position,
                                               uint32_t _particleTexture, float _delay, float _duration)
{
    Engine::ParticleEffectSet* attachment =
        _particleTexture != 0 ? ParticleEffectLibrary::GetInstance()->CreateTrail(_position, _particleTexture, 0)
                              : nullptr;
    auto* animator = new BubbleAnimator(this, m_pictureLayer, m_effectLayer, _type, _position, _position, false, 1.0f,
                                        1.0f, _delay, _duration, false, false, attachment);
    AddCellAnimator(animator);
    return animator;
}

BubbleAnimator* BubbleAnimations::CreateSparkleAnimator(const BubbleType& _type, Cell _cell, float _delay,
                                                        float _duration)
{
    return FollowCell(MakeAttached(_type, CellCentre(_cell), kSparkleTexture, _delay, _duration), _cell);
}

BubbleAnimator* BubbleAnimations::CreateTrailAnimator(const BubbleType& _type, const Engine::Vec2& _position,
                                                      uint32_t _particleTexture, float _delay, float _duration)
{
    return MakeAttached(_type, _position, _particleTexture, _delay, _duration);
}

BubbleAnimator* BubbleAnimations::CreateCellTrailAnimator(const BubbleType& _type, Cell _cell, float _delay,
                                                          float _duration)
{
    return FollowCell(MakeAttached(_type, CellCentre(_cell), kCellTrailTexture, _delay, _duration), _cell);
}

BubbleAnimator* BubbleAnimations::CreateFlightAnimator(const BubbleType& _type, const Engine::Vec2& _from,
                                                       const Engine::Vec2& _to, float _startScale, float _endScale,
                                                       float _delay, float _duration)
{
    // The null callback is why a flight reports no pop and needs neither a tag nor a cell record.
    auto* animator = new BubbleAnimator(nullptr, m_pictureLayer, m_effectLayer, _type, _from, _to, false, _startScale,
                                        _endScale, _delay, _duration, true, false, nullptr);
    m_flightAnimators.push_back(animator);
    return animator;
}

void BubbleAnimations::Update(uint32_t _dtMs)
{
    // Removal and deletion are separate steps. Deleting inside the predicate could call back into
    // OnBubbleAnimatorBurst while the list is being compacted; collected first, a finished
    // animator no longer has a record when its destructor reports.
    std::vector<BubbleAnimator*> finished;
    std::erase_if(m_cellAnimators, [&](const CellAnimator& _entry) {
        if (!_entry.animator->IsFinished())
            return false;
        finished.push_back(_entry.animator);
        return true;
    });
    std::erase_if(m_flightAnimators, [&](BubbleAnimator* _animator) {
        if (!_animator->IsFinished())
            return false;
        finished.push_back(_animator);
        return true;
    });
    for (BubbleAnimator* animator : finished)
        delete animator;

    // An index walk: a pop reported during an update may not add animators, but stays safe if it does.
    for (size_t i = 0; i < m_cellAnimators.size(); ++i) {
        // The entry is indexed afresh on each use rather than held by reference, because a
        // push_back during the update could move the vector's storage.
        m_cellAnimators[i].animator->Update(float(_dtMs));
        // Set after the animator's own update, so the cell centre has the last word and a board
        // that scrolled or turned is followed in the same frame.
        if (m_cellAnimators[i].followsCell)
            m_cellAnimators[i].animator->SetPosition(CellCentre(m_cellAnimators[i].cell));
    }
    for (size_t i = 0; i < m_flightAnimators.size(); ++i)
        m_flightAnimators[i]->Update(float(_dtMs));
}

void BubbleAnimations::ShiftRowsUp()
{
    // Row numbers fall as the board moves up: a record at row 5 goes to row 4. The cast is there
    // because short arithmetic yields int. The picture itself moves at the next Update.
    for (CellAnimator& entry : m_cellAnimators)
        entry.cell.y = short(entry.cell.y - 1);
}

void BubbleAnimations::ShiftRowsDown()
{
    for (CellAnimator& entry : m_cellAnimators)
        entry.cell.y = short(entry.cell.y + 1);
}

void BubbleAnimations::OnBubbleAnimatorBurst(uint32_t* _tag, const BubbleType& _type)
{
    // Matches by tag, since the callback gets no animator pointer. The lookup fails for records
    // already taken out by Update or the destructor.
    const auto entry = std::find_if(m_cellAnimators.begin(), m_cellAnimators.end(),
                                    [&](const CellAnimator& _candidate) { return _candidate.tag == *_tag; });
    // Animators without a pop report only as they are deleted: that is no pop.
    if (entry == m_cellAnimators.end() || entry->animator->IsFinished())
        return;
    // Copies are sent so that the pointers stay valid for all listeners, even if one of them adds
    // an animator and the record moves.
    const Cell cell = entry->cell;
    const BubbleType type = _type;
    m_popStarted.Emit(&cell, &type);
}

} // namespace Kelvane::Fizzgrove
