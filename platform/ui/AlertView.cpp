/*
 * Sends each alert's press from one of three sources back to its delegate. Show asks the answer
 * script first, then the presenter, then the SDL message box. Script and box presses go through
 * the main run loop, while a presenter calls DismissWithButton itself; both ways end there, and it
 * ignores an alert that is no longer visible. The script, the presenter and the count of visible
 * alerts are shared by all alerts.
 */
#include "platform/ui/AlertView.h"

#include "platform/services/RunLoop.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace Kelvane::Platform {

namespace {

struct AnswerScript
{
    std::vector<std::string> answers;
    std::size_t next = 0;
};

// Read from the setting on first need; nullopt while no script is in force.
std::optional<AnswerScript>& Script()
{
    // Runs once, so later changes to the environment go unseen. A setting that is present puts a
    // script in force even when it holds no usable answer.
    static std::optional<AnswerScript> script = [] {
        const char* setting = std::getenv("KELVANE_ALERT_ANSWERS");
        std::optional<AnswerScript> parsed;
        if (setting != nullptr) {
            parsed.emplace();
            std::stringstream stream(setting);
            for (std::string answer; std::getline(stream, answer, ',');)
                parsed->answers.push_back(answer);
        }
        return parsed;
    }();
    return script;
}

// How many alerts have m_visible set; SetVisible alone changes it, and only when the flag really
// flips, so repeated calls cannot skew it.
int g_visibleAlerts = 0;

std::function<void(std::shared_ptr<AlertView>)>& Presenter()
{
    static std::function<void(std::shared_ptr<AlertView>)> s_presenter;
    return s_presenter;
}

} // namespace

AlertView::AlertView(std::string _title, std::string _message)
    : m_title(std::move(_title)), m_message(std::move(_message))
{
}

AlertView::~AlertView()
{
    // An alert destroyed while still open would otherwise stay in the count, and IsAnyVisible
    // would report it for good.
    SetVisible(false);
}

bool AlertView::IsAnyVisible()
{
    return g_visibleAlerts > 0;
}

void AlertView::SetVisible(bool _visible)
{
    if (_visible != m_visible)
        g_visibleAlerts += _visible ? 1 : -1;
    m_visible = _visible;
}

void AlertView::SetPresenter(std::function<void(std::shared_ptr<AlertView>)> _presenter)
{
    Presenter() = std::move(_presenter);
}

void AlertView::AddButton(std::string _title)
{
    m_buttons.push_back(std::move(_title));
}

void AlertView::SetScriptedAnswers(const std::string& _answers)
{
    AnswerScript script;
    std::stringstream stream(_answers);
    for (std::string answer; std::getline(stream, answer, ',');)
        script.answers.push_back(answer);
    Script() = std::move(script);
}

void AlertView::ClearScriptedAnswers()
{
    Script().reset();
}

bool AlertView::NextScriptedAnswer(int& _index)
{
    std::optional<AnswerScript>& script = Script();
    if (!script.has_value())
        return false;
    // Set before parsing, so an unusable or missing answer leaves the alert open. An unusable one
    // still uses up its place: with "-,1" the first alert stays open and the second presses button
    // 1.
    _index = -1;
    if (script->next < script->answers.size()) {
        const std::string& answer = script->answers[script->next++];
        char* end = nullptr;
        const long value = std::strtol(answer.c_str(), &end, 10);
        // strtol must have consumed the whole text; an empty one would otherwise pass as 0. The
        // upper bound keeps the cast to int in range.
        if (!answer.empty() && *end == '\0' && value >= 0 && value < 1000)
            _index = static_cast<int>(value);
    }
    return true;
}

void AlertView::Show()
{
    // Comes before any source is asked, because a press on an alert that is not visible is
    // dropped.
    SetVisible(true);
    int index = -1;
    if (!NextScriptedAnswer(index)) {
        if (Presenter()) {
            // Needs the alert to be owned by a shared_ptr; shared_from_this throws otherwise.
            Presenter()(shared_from_this());
            return;
        }
        if (SDL_GL_GetCurrentWindow() == nullptr) {
            std::fprintf(stderr, "alert \"%s\" stays open: no window and no scripted answer\n", m_title.c_str());
            return;
        }
        index = RunMessageBox();
    }
    if (index >= 0)
        DeliverLater(index);
}

int AlertView::RunMessageBox() const
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        buttons.push_back(SDL_MessageBoxButtonData{0, static_cast<int>(i), m_buttons[i].c_str()});
    if (!buttons.empty()) {
        // A single button is both front and back, so the flags are added and it answers Return and
        // Escape alike.
        buttons.front().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        buttons.back().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    const SDL_MessageBoxData data{SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                  SDL_GL_GetCurrentWindow(),
                                  m_title.c_str(),
                                  m_message.c_str(),
                                  static_cast<int>(buttons.size()),
                                  buttons.data(),
                                  nullptr};
    // Closing the box by its window answers as the last button, the one Escape presses; so does
    // a box the system cannot show (no message system or no fonts), else what waits on the
    // answer (a purchase) would wait for good.
    const int closed = std::max(0, static_cast<int>(m_buttons.size()) - 1);
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        std::fprintf(stderr, "ERROR: alert \"%s\" could not be shown: %s; answered as closed\n", m_title.c_str(),
                     SDL_GetError());
        return closed;
    }
    return pressed >= 0 ? pressed : closed;
}

void AlertView::DeliverLater(int _index)
{
    // The queued press does not keep the alert alive, and one dismissed before the loop gets here
    // is not answered again.
    std::weak_ptr<AlertView> weak = weak_from_this();
    RunLoop::Main().Post([weak, _index] {
        if (std::shared_ptr<AlertView> view = weak.lock(); view != nullptr && view->m_visible)
            view->DismissWithButton(_index);
    });
}

void AlertView::DismissWithButton(int _index)
{
    if (!m_visible)
        return;
    // Hidden before the delegate runs, so the delegate can show the alert again without this call
    // hiding it afterwards.
    SetVisible(false);
    if (m_delegate)
        m_delegate(_index);
}

} // namespace Kelvane::Platform
