// The playing state's aim highlight: while the player aims, each aim line's
// end is turned into the bubble it touches and the cell the shot would rest
// in, and the board highlights what the loaded shot would reach from there.
#include "engine/Core/StraightLine.h"
#include "source/game/base/Cannon.h"
#include "source/game/Game.h"
#include "source/game/GamePlayingState.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/hud/CannonView.h"
#include "source/state/RemoteSettingAt.h"

#include <json/value.h>

namespace Kelvane::Fizzgrove {

namespace {

// The touched bubble is looked for this far (pixels) around the aim's end.
constexpr int32_t kTouchSearchRadius = 19;
// The shot rests this far back along the aim from its end.
constexpr float kLandingBackOff = 30.0f;
// The same-kind strike shows its reach even with the highlight off.
constexpr int32_t kSameKindStrike = 41;

bool IsTracedFromFirstSegment(int32_t _kind)
{
    return _kind == 6 || _kind == 7;
}

Engine::Vec2 SegmentDirection(const AimSegment& _segment)
{
    const Engine::Vec2 along = _segment.end - _segment.start;
    return along.LengthSquared() > 0.0f ? along.GetNormalised() : along;
}

// The cell of the first probe around the end point that holds a board bubble;
// the last probe's cell when none does.
PositionTemplate<short> FindTouchedCell(PuzzleBoardManager& _board, const Engine::Vec2& _end)
{
    Engine::Vec2 probe = _end;
    for (int32_t ring = 1; ring <= kTouchSearchRadius; ++ring) {
        const float r = float(ring);
        const Engine::Vec2 offsets[] = {{0.0f, 0.0f}, {r, 0.0f}, {0.0f, r}, {-r, 0.0f}, {0.0f, -r},
                                        {r, r},       {-r, -r},  {-r, r},   {r, -r}};
        for (const Engine::Vec2& offset : offsets) {
            probe = _end + offset;
            if (_board.IsCellOccupiedAt(probe))
                return _board.WorldToCell(probe);
        }
    }
    return _board.WorldToCell(probe);
}

} // namespace

void GamePlayingState::ReadHighlightSetting()
{
    const Json::Value& highlight = RemoteSettingAt({kHighlightSetting});
    if (highlight.isBool())
        m_highlighting = highlight.asBool();
}

void GamePlayingState::ClearAimHighlight(Game* _game, int32_t _line)
{
    _game->GetBoardManager()->ClearAimHighlight(_line);
    // The next aim traces again, even at the same cells.
    m_aimHighlights[_line].traced = false;
}

void GamePlayingState::UpdateAimHighlight(Game* _game)
{
    CannonView* view = _game->GetCannonView();
    PuzzleBoardManager* board = _game->GetBoardManager();
    if (view == nullptr || board == nullptr)
        return;
    const int32_t kind = _game->GetCannon()->GetLoadedBubble().kind;
    if (!((m_highlighting || kind == kSameKindStrike) && view->IsAiming())) {
        if (BubbleGraphicsNode* loaded = view->GetLoadedBubble())
            loaded->UpdateCrusher(BubbleBase::kEmptyType);
        for (int32_t line = 0; line < CannonView::eLine_Count; ++line)
            ClearAimHighlight(_game, line);
        return;
    }
    for (int32_t line = 0; line < CannonView::eLine_Count; ++line) {
        const std::vector<AimSegment>& path = view->GetPath(line);
        if (path.empty()) {
            ClearAimHighlight(_game, line);
            continue;
        }
        const AimSegment& last = path.back();
        const Engine::Vec2 direction = SegmentDirection(IsTracedFromFirstSegment(kind) ? path.front() : last);
        const PositionTemplate<short> touched = FindTouchedCell(*board, last.end);
        const PositionTemplate<short> landing = board->WorldToCell(last.end - SegmentDirection(last) * kLandingBackOff);
        AimHighlight& cached = m_aimHighlights[line];
        if (cached.traced && cached.touched == touched && cached.landing == landing
            && (!BubbleBase::IsPowerShotKind(kind) || cached.direction == direction))
            continue;
        board->ClearAimHighlight(line);
        cached = {touched, landing, direction, true};
        board->TraceAim(line, touched, landing, kind, Engine::StraightLine(last.start, last.end));
    }
}

} // namespace Kelvane::Fizzgrove
