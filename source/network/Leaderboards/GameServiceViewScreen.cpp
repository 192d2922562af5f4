/*
 * Shows the game service's entries in a popup of the game. The presenter opens the popup and hands
 * it the entries; they are drawn at once if the layout is bound, otherwise when it loads. RowTexts
 * turns entries into strings without touching a widget, and Fill puts those into the layout.
 * Closing asks the service to end its view first, and the popup pops itself only when that is
 * refused.
 */
#include "source/network/Leaderboards/GameServiceViewScreen.h"

#include "engine/Core/Log.h"
#include "source/TQNUsers/Achievements.h"
#include "source/TQNUsers/GameServicesManager.h"
#include "source/common/NumberText.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(GameServiceViewScreen);

namespace {

// Queue mode 1: the popup that opened the view comes back when this one closes.
constexpr int32_t kSetAsideOpener = 1;

// Each row's plate, name and value in the layout, top to bottom.
struct RowWidgets {
    const char* back;
    const char* name;
    const char* value;
};
// Fill uses one index for this table and for the texts. Raising kRows without adding lines here
// would leave null names at the end.
constexpr RowWidgets kRowWidgets[GameServiceViewScreen::kRows] = {
    {"row_back_0", "text_name_0", "text_value_0"}, {"row_back_1", "text_name_1", "text_value_1"},
    {"row_back_2", "text_name_2", "text_value_2"}, {"row_back_3", "text_name_3", "text_value_3"},
    {"row_back_4", "text_name_4", "text_value_4"}, {"row_back_5", "text_name_5", "text_value_5"},
    {"row_back_6", "text_name_6", "text_value_6"}, {"row_back_7", "text_name_7", "text_value_7"}};

// Null when no layout is loaded or "main" is not a dialog, so callers have to check.
Dialog* MainDialog(GUIScreen& _screen)
{
    Scene* root = _screen.GetLayout();
    return root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
}

void SetLabel(Dialog& _dialog, const std::string& _name, const std::string& _text, bool _visible = true)
{
    auto* label = dynamic_cast<TextLabel*>(_dialog.FindWidget(_name.c_str()));
    if (label == nullptr)
        return;
    label->SetText(_text.c_str(), false);
    label->SetVisible(_visible);
}

// A name wider than the room its row's value leaves shrinks to fit beside it: the name stands
// left-aligned, the value right-aligned on one line.
void FitBeside(Dialog& _dialog, const char* _name, const char* _value)
{
    auto* name = dynamic_cast<TextLabel*>(_dialog.FindWidget(_name));
    auto* value = dynamic_cast<TextLabel*>(_dialog.FindWidget(_value));
    if (name == nullptr || value == nullptr)
        return;
    constexpr float kGap = 24.0f;
    // The value's left edge is its anchor minus its width. With the value at 600 and 150 wide and
    // the name at 60, the name gets 600 - 150 - 24 - 60 = 366. The value's text must be set before
    // this, since its width is measured here.
    name->FitWidth(value->GetAnchor().x - value->GetScaledSize().x - kGap - name->GetAnchor().x);
}

} // namespace

GameServiceViewScreen::GameServiceViewScreen()
    : GUIScreen(kLayoutName, kScreenId, 0)
{
}

std::vector<std::pair<std::string, std::string>> GameServiceViewScreen::RowTexts(bool _achievements,
                                                                                 const std::vector<Entry>& _entries)
{
    std::vector<std::pair<std::string, std::string>> rows;
    // The boards in the game's order (their ids count up from "0001"), whatever the service's.
    std::vector<Entry> entries = _entries;
    if (!_achievements)
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& _a, const Entry& _b) {
            // Compared as strings, because the bare CStr pointers would be ordered by address. The
            // leading zeros make text order the same as number order.
            return std::string(_a.identifier.CStr()) < std::string(_b.identifier.CStr());
        });
    for (const Entry& entry : entries) {
        if (_achievements) {
            // Held to 0 to 100, so -5 reads "0 %" and 250 reads "Done".
            const int64_t percent = entry.value < 0 ? 0 : entry.value > 100 ? 100 : entry.value;
            rows.emplace_back(AchievementTable::GetTitle(entry.identifier).CStr(),
                              percent >= 100 ? std::string("Done") : std::to_string(percent) + " %");
        } else {
            // The service ranks a player alone on a board never reported to: no place to show.
            rows.emplace_back(AchievementLeaderboards::GetLeaderboardTitle(entry.identifier).CStr(),
                              entry.value <= 0 ? std::string("No score yet")
                                               : FormatNumberWithCommas(entry.value) + "   #"
                                                     + std::to_string(entry.rank));
        }
    }
    // The last row is given up for the summary, so it counts one entry more than the overflow: ten
    // entries keep seven rows and end with "and 3 more". Exactly eight still fit without it.
    if (rows.size() > size_t(kRows)) {
        const size_t more = rows.size() - size_t(kRows - 1);
        rows.resize(size_t(kRows - 1));
        rows.emplace_back("and " + std::to_string(more) + " more", "");
    }
    return rows;
}

void GameServiceViewScreen::SetContent(bool _achievements, const std::vector<Entry>& _entries)
{
    m_achievements = _achievements;
    m_entries = _entries;
    // Without a bound layout there are no widgets to fill yet; OnLayoutLoaded calls Fill with the
    // content stored here.
    if (IsLayoutBound())
        Fill();
}

void GameServiceViewScreen::OnLayoutLoaded()
{
    Dialog* main = MainDialog(*this);
    m_closeButton = main != nullptr ? dynamic_cast<Button*>(main->FindWidget("button_close")) : nullptr;
    if (m_closeButton == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no button \"button_close\" in the dialog \"main\"").c_str());
        return;
    }
    m_closeButton->m_clickSignal.Connect({this, &GameServiceViewScreen::OnClose});
    Fill();
}

void GameServiceViewScreen::Fill()
{
    Dialog* main = MainDialog(*this);
    if (main == nullptr)
        return;
    SetLabel(*main, "text_title", m_achievements ? "Achievements" : "Leaderboards");
    const auto rows = RowTexts(m_achievements, m_entries);
    SetLabel(*main, "text_empty", m_achievements ? "No achievements yet" : "No scores yet", rows.empty());
    // Runs over all the layout's rows, not just the used ones, so a shorter list clears and hides
    // what a longer one left behind.
    for (size_t i = 0; i < std::size(kRowWidgets); ++i) {
        const bool shown = i < rows.size();
        SetLabel(*main, kRowWidgets[i].name, shown ? rows[i].first : "", shown);
        SetLabel(*main, kRowWidgets[i].value, shown ? rows[i].second : "", shown);
        FitBeside(*main, kRowWidgets[i].name, kRowWidgets[i].value);
        if (Widget* back = main->FindWidget(kRowWidgets[i].back))
            back->SetVisible(shown);
    }
}

// The button belongs to the layout, so the handler is taken off and the pointer cleared before it
// can dangle. It is null here if loading never found the button.
void GameServiceViewScreen::OnLayoutUnloaded()
{
    if (m_closeButton != nullptr)
        m_closeButton->m_clickSignal.Disconnect({this, &GameServiceViewScreen::OnClose});
    m_closeButton = nullptr;
}

// A finished view comes back through DismissServiceView, which pops the popup. Popping here as
// well would risk taking down the screen underneath, so it happens only if there is no such
// service or FinishView returns false.
void GameServiceViewScreen::OnClose(const Engine::String& /*_button*/)
{
    auto* service = dynamic_cast<Engine::GameCenter::GameCenterComponent*>(GameServicesManager::GetInstance().GetComponent());
    // With the service's view open its end takes the popup down; without one it just closes.
    if (service == nullptr || !service->FinishView())
        Hud::GetInstance().PopScreen(true);
}

// Takes the same way out as the X, so the service's view is ended on back too.
bool GameServiceViewScreen::HandleBack()
{
    OnClose("back");
    return true;
}

bool GameServiceViewPresenter::PresentServiceView(bool _achievements, const std::vector<Entry>& _entries)
{
    auto* screen = Hud::GetInstance().ShowPopup<GameServiceViewScreen>(kSetAsideOpener);
    if (screen == nullptr)
        return false;
    screen->SetContent(_achievements, _entries);
    return true;
}

// Pops only if this popup is on top; if it has already gone or another screen covers it, the top
// screen is left alone.
void GameServiceViewPresenter::DismissServiceView()
{
    Hud& hud = Hud::GetInstance();
    if (Engine::IsInstanceOf<GameServiceViewScreen>(hud.GetTopScreen()))
        hud.PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
