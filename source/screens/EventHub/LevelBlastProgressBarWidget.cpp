/*
 * Places pegs and star marks along a progress bar according to a level's star scores and sets how
 * far it fills. The base class's Setup creates the bar and then calls the two overrides here; both
 * work from m_scores. StarAnchor turns a score into a position, measured from the middle of the
 * bar.
 */
#include "source/screens/EventHub/LevelBlastProgressBarWidget.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/hud/ProgressBar.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/map/ProgressLogic.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kStarPegs = 3;
// A star peg hangs from its anchor by this share of its height.
constexpr float kPegHang = 2.2f;

float Share(uint32_t _score, uint32_t _three)
{
    // The guard keeps a missing three-star score from causing a division by zero.
    return _three == 0 ? 0.0f : float(_score) / float(_three);
}

} // namespace

Engine::Vec2 LevelBlastProgressBarWidget::StarAnchor(int32_t _index, float _width, const StarScores& _scores)
{
    // On a width of 200 with scores 1000, 2500 and 5000, the anchors stand at x -60, 0 and 97: the
    // first two by their share of 5000, the last 3 short of the right end.
    const float left = -_width / 2.0f;
    switch (_index) {
    case 0: return Engine::Vec2(left + Share(_scores.one, _scores.three) * _width, kPegY);
    case 1: return Engine::Vec2(left + Share(_scores.two, _scores.three) * _width, kPegY);
    default: return Engine::Vec2(_width / 2.0f - kLastPegInset, kPegY);
    }
}

void LevelBlastProgressBarWidget::InitPrizePegs(const EventContext& _context)
{
    // The base adds the reward pegs first; the loop below then moves their rest positions to the
    // star anchors.
    ProgressBarWidget::InitPrizePegs(_context);
    TieredProgressBar* bar = GetBar();
    if (bar == nullptr)
        return;
    const float barWidth = bar->GetBarWidth();
    for (int32_t i = 0; i < kStarPegs; ++i) {
        const Engine::Vec2 anchor = StarAnchor(i, barWidth, m_scores);
        // The bar may have fewer milestones than stars; such a star gets its mark without a reward
        // peg to move.
        if (uint32_t(i) < bar->GetMilestones().GetCount())
            bar->SetPegRest(uint32_t(i), Engine::Vec3(anchor.x, anchor.y, 0.0f));
        Dialog* peg = _context.scene != nullptr ? _context.scene->CreateDialog("star_peg_comp") : nullptr;
        if (peg == nullptr) {
            Engine::LogError("level-blast layout has no star_peg_comp dialog: no star pegs");
            return;
        }
        const Engine::Rect content = peg->GetContentRect();
        const float width = content.maxX - content.minX;
        const float height = content.maxY - content.minY;
        // Centres the peg on the anchor in x and shifts y by its height / 2.2: a peg 30 wide and
        // 44 high moves by -15 and +20.
        peg->SetPosition(anchor - Engine::Vec2(width / 2.0f, -height / kPegHang));
        bar->AddChild(peg);
    }
}

void LevelBlastProgressBarWidget::UpdateProgress(const EventContext&)
{
    TieredProgressBar* bar = GetBar();
    if (bar == nullptr)
        return;
    const uint32_t best = ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService().GetLevelBlastBestScore();
    // Without a three-star score any best score fills the bar.
    const float fraction = m_scores.three > 0 ? float(best) / float(m_scores.three) : (best > 0 ? 1.0f : 0.0f);
    // A best score of 6000 against 5000 gives 1.2 and is capped at a full bar.
    bar->m_target = std::min(fraction, 1.0f);
}

} // namespace Kelvane::Fizzgrove
