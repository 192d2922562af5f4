/*
 * Replaces or extends the panels of the win and lose popups while a win streak or level blast is
 * on. The win screen asks the streak manager for its count, while the streak lose screen shows
 * what SetWinStreakInfo stored, so that call has to come before SetUpLosePanel. The blast lose
 * screen compares its own level result with the current event. Widgets are fetched by name from
 * the loaded layout.
 */
#include "source/screens/SummaryScreen/EventSummaryScreens.h"

#include "engine/Localization/Localization.h"
#include "source/SpecialEvent/EventLevelBlastProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/SummaryWorld.h"
#include "source/maphud/WinStreakPanel.h"

namespace Kelvane::Fizzgrove {

namespace {
// The gate picture's file mode and placeholder region.
constexpr int32_t kGateScaleIndex = 3;

// Takes a null dialog, as Show takes a null widget, so a failed cast or lookup can be passed
// straight on without a check at each step.
Widget* Find(Dialog* _dialog, const char* _name)
{
    return _dialog != nullptr ? _dialog->FindWidget(_name) : nullptr;
}

void Show(Engine::Node* _widget, bool _shown)
{
    if (_widget != nullptr)
        _widget->SetVisible(_shown);
}
} // namespace

void WinStreakWinScreen::CreateQuestPanels()
{
    Scene* root = GetLayout();
    ISummaryWorld* world = ISummaryWorld::Get();
    const WinStreakManager* manager = WinStreakManager::Find();
    // The dialog is created only when there is a world to turn it into a quest panel; otherwise
    // the popup gets no panel.
    Dialog* panel = world != nullptr && root != nullptr ? root->CreateDialog(kPanelDialog) : nullptr;
    if (panel == nullptr)
        return;
    const int32_t streak = manager != nullptr ? manager->GetStreakCount() : 0;
    QuestPanelData data;
    // Current and target are the same number, so a streak of 4 is passed as 4 of 4. With no
    // manager both are 0.
    data.current = streak;
    data.target = streak;
    data.imageId = kPanelIcon;
    data.title = Engine::Localization::GetText("Win Streak");
    if (auto* picture = dynamic_cast<Image*>(panel->FindWidget("image_streak")))
        picture->SetTexture(WinStreakPicture(streak), false);
    if (auto* count = dynamic_cast<TextLabel*>(panel->FindWidget("text_streak_count")))
        count->SetText(Engine::String::FromInt(streak), false);
    AddPanel(world->MakeQuestPanel(panel, data));
}

void WinStreakLoseScreen::SetWinStreakInfo(int32_t, int32_t _streak, const std::vector<uint32_t>& _tierIconIds)
{
    m_streak = _streak;
    m_tierIconIds = _tierIconIds;
}

void WinStreakLoseScreen::SetUpLosePanel()
{
    // The streak stands where the heart would: no heart is made.
    SetUpRetryButtons();
    Scene* root = GetLayout();
    auto* main = dynamic_cast<Dialog*>(root->FindWidget(kPanelName));
    Show(Find(main, "placeholder"), false);
    Show(Find(main, "text_objective"), false);
    auto* panel = dynamic_cast<Dialog*>(root->FindWidget("win_streak"));
    Show(panel, true);
    FillWinStreakPanel(panel, m_streak, m_tierIconIds);
}

void WinStreakLoseScreen::OnClose()
{
    // The stored values last for one showing; SetWinStreakInfo must be called again before the
    // next.
    m_streak = 0;
    m_tierIconIds.clear();
    GeneralLoseScreen::OnClose();
}

// Map and level number must both match: with the blast on map 3, level 12, losing that level gives
// true, and losing level 13 or level 12 of another map gives false.
bool LevelBlastLoseScreen::ShowsBlastPanel(const LevelSummaryResult& _result)
{
    const auto* blast = GetCurrentEventAs<EventLevelBlastProperties>("Level_Blast");
    if (blast == nullptr || blast->GetStateIndex() != EventProperties::kStateActive || blast->LoseLifeOnFail())
        return false;
    const MapDescriptionLevel* level = blast->GetBlastLevel();
    return level != nullptr && level->GetMapId() == _result.mapId && level->GetNumber() == _result.levelNumber;
}

void LevelBlastLoseScreen::SetUpLosePanel()
{
    // The general set-up goes first so that the visibility changes below have the last word.
    GeneralLoseScreen::SetUpLosePanel();
    Scene* root = GetLayout();
    auto* main = dynamic_cast<Dialog*>(root->FindWidget(kPanelName));
    // The unlimited-lives picture, left where no heart was made, gives way on a blast level too.
    Show(Find(main, "placeholder"), false);
    const bool shown = ShowsBlastPanel(m_result);
    auto* panel = dynamic_cast<Dialog*>(root->FindWidget("level_blast"));
    Show(panel, shown);
    if (!shown)
        return;
    // ShowsBlastPanel has just found this event by the same lookup, so the pointer is used without
    // a test.
    const auto* blast = GetCurrentEventAs<EventLevelBlastProperties>("Level_Blast");
    if (auto* gate = dynamic_cast<ImageFileIcon*>(Find(panel, "image_area_bg")))
        gate->SetFile(blast->GetGateImagePath(), true, kGateScaleIndex);
    if (auto* objective = dynamic_cast<TextLabel*>(Find(main, "text_objective"))) {
        objective->SetVisible(true);
        objective->SetText(Engine::Localization::GetText("Beat the Ravid Ivivod!"), true);
    }
}

} // namespace Kelvane::Fizzgrove
