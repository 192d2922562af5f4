/*
 * Swaps two placeholder images of an event dialog for one tiered bar and moves its fill towards a
 * target. Setup runs the steps in order: InitFillBar creates the bar, InitPrizePegs adds the pegs
 * and UpdateProgress sets the target; a failed first step ends it. Update then advances the fill
 * per frame. The steps are virtual, so a derived widget can replace them one by one. m_bar stays
 * null until InitFillBar succeeds, which is why the other methods test it.
 */
#include "source/screens/EventHub/ProgressBarWidget.h"

#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/hud/ProgressBar.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/map/ProgressLogic.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

Engine::TextureDrawer* MakeBarDrawer(uint32_t _texture, const Engine::Rect& _rect)
{
    Engine::TextureDrawer* drawer = Engine::TextureDrawer::Create(_texture, 4.0f, 0, -1, false);
    drawer->SetRect(_rect);
    return drawer;
}

} // namespace

ProgressBarWidget::~ProgressBarWidget()
{
    // Gives back the reference that InitFillBar took with Retain.
    if (m_bar)
        Engine::DropReference(m_bar);
}

void ProgressBarWidget::Setup(const EventContext& _context)
{
    if (!InitFillBar(_context))
        return;
    InitPrizePegs(_context);
    UpdateProgress(_context);
}

void ProgressBarWidget::Update(uint32_t _frameTime)
{
    if (m_bar)
        m_bar->UpdateFill(_frameTime);
}

void ProgressBarWidget::SetVisible(bool _visible)
{
    if (m_bar)
        m_bar->SetVisible(_visible);
}

bool ProgressBarWidget::InitFillBar(const EventContext& _context)
{
    Widget* fill = _context.dialog ? _context.dialog->FindWidget("image_fillbar_fill") : nullptr;
    Widget* empty = _context.dialog ? _context.dialog->FindWidget("image_fillbar_empty") : nullptr;
    // The fill image needs a parent because the bar is put in its place there. The empty image may
    // lack one; that is tested separately below.
    if (!fill || !empty || !fill->GetParent()) {
        Engine::LogError("event dialog lacks image_fillbar_fill or image_fillbar_empty: no progress bar");
        return false;
    }
    // Both rectangles, and the position further down, are read while the images still stand in the
    // dialog, before they are taken out of it.
    m_bar = new TieredProgressBar(MakeBarDrawer(kFillTexture, fill->GetContentRect()),
                                  MakeBarDrawer(kBackgroundTexture, empty->GetContentRect()));
    // The widget's own reference, apart from the dialog's tree, keeps m_bar valid until the
    // destructor.
    m_bar->Retain();
    const Engine::NodeTransform* at = empty->GetTransform();
    m_bar->SetPosition(at ? Engine::Vec2(at->GetPosition().x, at->GetPosition().y) : Engine::Vec2(0.0f, 0.0f));
    // Snapping to a target of 0 starts the bar empty, so the target that UpdateProgress sets later
    // is approached from there.
    m_bar->m_target = 0.0f;
    m_bar->m_speed = 5.0f;
    m_bar->SnapToTarget();
    if (empty->GetParent())
        empty->GetParent()->RemoveChild(empty);
    fill->GetParent()->ReplaceChild(fill, m_bar);
    return true;
}

void ProgressBarWidget::InitPrizePegs(const EventContext& _context)
{
    const EventCollectionProperties* properties = _context.properties;
    // The test for empty tiers also protects the back() call below.
    if (!m_bar || !properties || !_context.scene || properties->rewardTiers.empty())
        return;
    // Just the number of collected tiers is used, not which ones: with 2 collected out of 5, the
    // first two pegs are marked.
    const size_t collected = ProgressLogic::GetInstance()
                                 .GetPlayer()
                                 ->GetEventSaveDataService()
                                 .GetRewardTiersCollected(properties->eventType)
                                 .size();
    const int32_t lastGoal = properties->rewardTiers.back().goal;
    // Counts from 1 so that the names start at "prize_peg1"; the tier's index is therefore i - 1.
    for (size_t i = 1; i <= properties->rewardTiers.size(); ++i) {
        Dialog* face = _context.scene->CreateDialog("prize_peg_comp");
        if (!face) {
            Engine::LogError("event layout has no prize_peg_comp dialog: no prize pegs");
            return;
        }
        auto* peg = new Button(("prize_peg" + std::to_string(i)).c_str(), Engine::Vec2(0.0f, 0.0f), face,
                               Engine::Vec2(0.0f, 0.0f), 0);
        m_bar->AddPeg(peg, properties->rewardTiers[i - 1], i - 1 < collected, lastGoal);
    }
}

void ProgressBarWidget::UpdateProgress(const EventContext& _context)
{
    const EventCollectionProperties* properties = _context.properties;
    if (!m_bar || !properties)
        return;
    // Every collection event counts into the one collection record.
    const int32_t collected =
        int32_t(ProgressLogic::GetInstance().GetPlayer()->GetEventSaveDataService().GetCollectionProgress());
    // A goal of 0 or less counts as reached rather than dividing by it.
    const float fraction = properties->goalCount > 0 ? float(collected) / float(properties->goalCount) : 1.0f;
    // 30 collected of a goal of 120 fills a quarter; 150 of 120 gives 1.25 and is capped at 1.
    m_bar->m_target = std::min(fraction, 1.0f);
}

} // namespace Kelvane::Fizzgrove
