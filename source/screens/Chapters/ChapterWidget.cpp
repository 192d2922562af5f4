/*
 * Builds one chapter's row from a shared layout, chooses its locked, complete or active face, and
 * lengthens it with rows for the open quests. The constructor chooses and fills the face; clicks
 * on it or on the expand and collapse buttons are only passed on as signals. The owner then calls
 * Expand or Collapse and moves the neighbouring chapters itself. A claimed quest refreshes the
 * total, slides the later rows up and is then reported to the owner. The layout is held by
 * reference and must outlive the widget.
 */
#include "source/screens/Chapters/ChapterWidget.h"

#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/IO/File.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/MysteryBoxAnimationScreen.h"
#include "source/game/hud/QuestWidget.h"
#include "source/gui/Dialog.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kChapterMap = 1;
constexpr float kFirstQuestY = 85.0f;
// The face is centred on the widget: its rows are lowered so the first starts under the face.
constexpr float kQuestsDrop = 25.0f;
const Engine::Vec2 kArtPosition(60.0f, 60.0f);
constexpr float kArtScale = 0.5f;
// Drawn at half size: a 50-pixel square.
const Engine::Vec2 kArtBox(100.0f, 100.0f);
// The chapter art is a WebP file drawn from placeholder region 3 until it has loaded.
constexpr int32_t kArtScaleIndex = 3;

// Accepts null because the parts are looked up by name and a layout may lack some of them.
void ShowChapterPart(Engine::Node* _node, bool _visible)
{
    if (_node != nullptr)
        _node->SetVisible(_visible);
}

Dialog* BuildChapterFace(GUIScene& _layout)
{
    GUIDialog* record = _layout.FindDialog("area_comp");
    if (record == nullptr) {
        Engine::LogError(("chapters layout " + std::string(_layout.id.CStr()) + " has no area_comp dialog").c_str());
        return new Dialog("area_comp");
    }
    return Scene::BuildDialog(*record, _layout);
}

std::string ChapterArtFile(int32_t _chapter)
{
    char name[64];
    // Chapter 7 gives images/chapters/wp/Chapter00007.webp.
    std::snprintf(name, sizeof(name), "images/chapters/wp/Chapter%05d.webp", _chapter);
    return name;
}

} // namespace

// The base class is initialised first, so the button's name is read from _chapter before the
// pointer is moved into m_chapter. The constructor body has to use m_chapter, as _chapter is empty
// by then.
ChapterWidget::ChapterWidget(std::shared_ptr<Questbook::Chapter> _chapter, bool _locked, GUIScene& _layout)
    // The face keeps its own size: a size given would stretch every picture in it to the row.
    : Button(("chapter_" + std::to_string(_chapter->GetId())).c_str(), Engine::Vec2(0.0f, 0.0f), BuildChapterFace(_layout),
             Engine::Vec2(0.0f, 0.0f), 0)
    , m_locked(_locked)
    , m_chapter(std::move(_chapter))
    , m_layout(_layout)
    , m_mover(new WidgetAnimator(this))
    , m_quests(new Engine::Node())
{
    m_quests->SetPosition(Engine::Vec2(0.0f, kQuestsDrop));
    AddChild(m_quests.Get());
    m_tick = FindWidget("tick", true);
    m_expandButton = dynamic_cast<Button*>(FindWidget("button_expand", true));
    m_collapseButton = dynamic_cast<Button*>(FindWidget("button_collapse", true));
    auto* locked = dynamic_cast<Button*>(FindWidget("area_locked", true));
    auto* complete = dynamic_cast<Button*>(FindWidget("area_complete", true));
    auto* active = dynamic_cast<Button*>(FindWidget("area_active", true));
    const std::vector<std::shared_ptr<Questbook::Quest>> open = m_chapter->GetPendingQuests();
    // The lock wins over the quests; an unlocked chapter counts as complete once none of its
    // quests is pending. The result is null when the layout has no such area.
    m_state = m_locked ? locked : open.empty() ? complete : active;
    for (Button* state : {locked, complete, active})
        ShowChapterPart(state, state == m_state);
    ShowChapterPart(m_tick, !m_locked && open.empty());
    ShowChapterPart(m_expandButton, false);
    ShowChapterPart(m_collapseButton, false);
    if (m_state == active) {
        // Both buttons are connected once here, though only one shows at a time, because Expand
        // and Collapse merely swap their visibility.
        if (m_expandButton != nullptr) {
            m_expandButton->SetVisible(true);
            m_expandButton->m_clickSignal.Connect({this, &ChapterWidget::OnExpandClicked});
        }
        if (m_collapseButton != nullptr)
            m_collapseButton->m_clickSignal.Connect({this, &ChapterWidget::OnCollapseClicked});
        for (Button* button : {m_expandButton, m_collapseButton}) {
            if (button == nullptr)
                continue;
            button->SetButtonSound(kExpandSound);
            button->SetSoundType(Button::kOwnSoundType);
        }
        // A quest can be pending and complete at once: its goal is reached but its reward has not
        // been claimed.
        const bool claimable = std::any_of(open.begin(), open.end(),
                                           [](const auto& _quest) { return _quest->IsComplete(); });
        if (claimable) {
            Expand();
            StartAchievementSwing();
        }
    }
    // Without a face there are no labels to fill and nothing to press. AddChapterArt below uses
    // m_state unchecked and relies on this return.
    if (m_state == nullptr)
        return;
    m_state->m_clickSignal.Connect({this, &ChapterWidget::OnStateClicked});
    if (auto* title = dynamic_cast<TextLabel*>(m_state->FindWidget("text_area_title", true)))
        title->SetText(Engine::Localization::GetText(m_chapter->GetTitle()), false);
    if (auto* number = dynamic_cast<TextLabel*>(m_state->FindWidget("text_area_number", true)))
        number->SetText(std::to_string(m_chapter->GetId()).c_str(), false);
    // The chapter's id doubles as the area's id on this map. An area whose first level is 21 and
    // last is 40 shows "21 - 40", which relies on the levels being stored in order.
    const MapDescriptionArea* record =
        ProgressLogic::GetInstance().GetWorldDataModel().GetArea(kChapterMap, uint32_t(m_chapter->GetId()));
    auto* levels = dynamic_cast<TextLabel*>(m_state->FindWidget("text_level_numbers", true));
    if (record != nullptr && levels != nullptr && !record->GetLevels().empty()) {
        const std::string text = std::to_string(record->GetLevels().front()->GetNumber()) + " - "
                               + std::to_string(record->GetLevels().back()->GetNumber());
        levels->SetText(text.c_str(), false);
    }
    UpdateAchievementTotal();
    AddChapterArt();
    ShowChapterPart(m_state->FindWidget("lock", true), false);
}

void ChapterWidget::UpdateAchievementTotal()
{
    auto* total = m_state != nullptr ? dynamic_cast<TextLabel*>(m_state->FindWidget("text_achivement_total", true))
                                     : nullptr;
    if (total == nullptr)
        return;
    // With 5 quests of which 2 are open the label reads "3/5"; with none open it is hidden.
    const size_t open = GetOpenQuestCount();
    total->SetVisible(open > 0);
    if (open > 0)
        total->SetText(
            (std::to_string(m_chapter->GetQuestCount() - open) + "/" + std::to_string(m_chapter->GetQuestCount())).c_str(),
            false);
}

void ChapterWidget::AddChapterArt()
{
    Widget* slot = m_state->FindWidget("area_image", true);
    if (slot == nullptr || slot->GetParent() == nullptr)
        return;
    // Art is loaded only when the area has some; the layout's picture stands in otherwise.
    const Engine::String path = GameHelper::GetScaledImagePath(ChapterArtFile(m_chapter->GetId()).c_str());
    if (!Engine::File(path).Exists())
        return;
    // The icon takes the name of the widget it replaces, so that a lookup by that name still fits.
    auto* art = new ImageFileIcon("area_image");
    art->SetPosition(kArtPosition);
    art->FitSize(kArtBox);
    art->SetScale(kArtScale);
    art->SetFile(path, true, kArtScaleIndex);
    slot->GetParent()->ReplaceChild(slot, art);
}

void ChapterWidget::StartAchievementSwing()
{
    if (m_state != nullptr)
        Hud::SetWobbling(Hud::AttachWobble(m_state->FindWidget("achievement_image", true)), true);
}

// Adds a row for each open quest without emptying the container first, so the widget must be
// collapsed when this is called; otherwise the quests would be listed twice.
void ChapterWidget::Expand()
{
    m_expanded = true;
    std::vector<std::shared_ptr<Questbook::Quest>> open = m_chapter->GetPendingQuests();
    // The quests nearest to completion come first, and of equal fractions the smaller target.
    // Progress of 5/10, 3/4 and 1/2 is listed as 3/4, 1/2, 5/10. Quests equal in both keep the
    // chapter's order.
    std::stable_sort(open.begin(), open.end(), [](const auto& _a, const auto& _b) {
        if (_a->GetProgressFraction() != _b->GetProgressFraction())
            return _a->GetProgressFraction() > _b->GetProgressFraction();
        return _a->GetTarget() < _b->GetTarget();
    });
    for (size_t i = 0; i < open.size(); ++i) {
        auto* row = new QuestWidget(new ChapterQuestRow(open[i]), m_layout);
        // The rows stand at 85, 185, 285 and so on inside the container, which is itself lowered
        // by kQuestsDrop.
        row->SetPosition(Engine::Vec2(0.0f, kFirstQuestY + kQuestRowHeight * float(i)));
        m_quests->AddChild(row);
        // Only a quest that is complete when its row is made can report a claim from that row.
        if (open[i]->IsComplete())
            row->m_collectedSignal.Connect({this, &ChapterWidget::OnQuestWidgetClaimed});
    }
    RefreshTouchExtents();
    ShowChapterPart(m_expandButton, false);
    ShowChapterPart(m_collapseButton, true);
}

void ChapterWidget::Collapse()
{
    m_expanded = false;
    m_quests->RemoveAllChildren();
    RefreshTouchExtents();
    ShowChapterPart(m_expandButton, true);
    ShowChapterPart(m_collapseButton, false);
}

// Counts the rows in the container, so it has to run after they are added or removed. A face 90
// high with three rows gives a height of 390; collapsed, it is 90 again.
void ChapterWidget::RefreshTouchExtents()
{
    const float rows = m_expanded ? float(m_quests->GetChildCount()) : 0.0f;
    const Engine::Rect face = GetContentRect();
    SetSize(Engine::Vec2(face.maxX - face.minX, face.maxY - face.minY + rows * kQuestRowHeight));
}

void ChapterWidget::MoveBy(float _dy)
{
    // The target is measured from where the widget stands now. A call during a running move would
    // start from a point on the way and lose the rest of the first move, so let one finish before
    // the next.
    const Engine::NodeTransform* at = GetTransform();
    m_mover->MoveY((at != nullptr ? at->GetPosition().y : 0.0f) + _dy, kMoveMs);
}

bool ChapterWidget::Update()
{
    // The animator gets its frame time here; without this step MoveBy would set a target that is
    // not approached.
    m_mover->Update(uint32_t(Engine::GetFrameDelta()));
    return Button::Update();
}

void ChapterWidget::OnQuestWidgetClaimed(QuestWidget* _widget)
{
    UpdateAchievementTotal();
    bool after = false;
    // The flag is raised only after the claimed row has been passed, so that row and those above
    // it stay put. With rows A, B and C, claiming B moves C alone up by 100.
    for (uint32_t i = 0; i < m_quests->GetChildCount(); ++i) {
        Engine::Node* child = m_quests->GetChildAt(i);
        if (after)
            if (auto* row = dynamic_cast<QuestWidget*>(child))
                row->SlideBy(0, -kQuestRowHeight);
        after = after || child == _widget;
    }
    // The chapter's last open quest: its popup announces the area when it closes.
    if (m_quests->GetChildCount() == 1)
        if (auto* popup = dynamic_cast<QuestRewardScreen*>(Hud::GetInstance().FindCachedScreen("QuestRewardScreen")))
            popup->SetCompletedArea(m_chapter->GetId());
    // Sent last, when the total and the rows are already up to date. The chapters screen answers
    // by locking input and remembering this chapter.
    m_questClaimedSignal.Emit(this);
}

} // namespace Kelvane::Fizzgrove
