/*
 * Queues the platform's alerts and shows them one at a time in a single popup. Present adds to the
 * static queue and asks the HUD for the popup; once the layout has loaded, ShowFront copies the
 * front alert into the labels and buttons, and UpdateScreen repeats that call so the popup follows
 * the queue. A press takes the alert out of the queue, lets ShowFront move on or close the popup,
 * and hands back the answer when the HUD can show screens again. The queue and the retry flag are
 * static, so alerts can wait while no popup exists.
 */
#include "source/screens/Alert/AlertPopup.h"

#include "platform/services/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(AlertPopup);

namespace {

// The panel's width in characters of the layout's font: the message breaks into lines there.
constexpr size_t kLineCharacters = 22;

const char* const kButtonNames[AlertPopup::kMaxButtons] = {"button_first", "button_second", "button_third"};
const char* const kCaptionNames[AlertPopup::kMaxButtons] = {"text_first", "text_second", "text_third"};

// _text broken at spaces into lines of at most kLineCharacters, a longer word on its own line.
std::string BreakLines(const std::string& _text)
{
    std::string broken;
    size_t lineLength = 0;
    size_t start = 0;
    while (start < _text.size()) {
        size_t end = _text.find(' ', start);
        if (end == std::string::npos)
            end = _text.size();
        const std::string word = _text.substr(start, end - start);
        // The 1 is the space before the word. "Do you want to buy" has 18 characters, so "this"
        // would make 18 + 1 + 4 = 23, over the 22 allowed, and starts a new line. An empty line
        // takes any word, so one of 30 characters stays whole.
        if (lineLength > 0 && lineLength + 1 + word.size() > kLineCharacters) {
            broken += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            broken += ' ';
            ++lineLength;
        }
        broken += word;
        lineLength += word.size();
        start = end + 1;
    }
    return broken;
}

// Looks at the top screen only; the cast gives null for a screen of another class.
AlertPopup* Shown()
{
    return dynamic_cast<AlertPopup*>(Hud::GetInstance().GetTopScreen());
}

} // namespace

std::deque<std::shared_ptr<Platform::AlertView>> AlertPopup::s_queue;
bool AlertPopup::s_retrying = false;

AlertPopup::AlertPopup()
    : GUIScreen(kLayoutName, ScreenId::kNotice, 0)
{
}

void AlertPopup::Present(std::shared_ptr<Platform::AlertView> _alert)
{
    s_queue.push_back(std::move(_alert));
    ShowWhenPossible();
}

void AlertPopup::ShowWhenPossible()
{
    if (s_queue.empty() || Shown() != nullptr)
        return;
    // Over the popups open, which stay as they are: the shop that asked still waits for its answer.
    if (Hud::GetInstance().ShowPopup<AlertPopup>(2, true, true, true, false) != nullptr || s_retrying)
        return;
    // A transition runs: the next frame tries again.
    s_retrying = true;
    Platform::RunLoop::Main().Post([] {
        // Cleared before the new try, so that a try refused again can post the next one. While it
        // is set, other calls still ask the HUD but post nothing, which keeps at most one retry
        // pending.
        s_retrying = false;
        ShowWhenPossible();
    });
}

Platform::AlertView* AlertPopup::GetAlert() const
{
    return m_shown.get();
}

Button* AlertPopup::GetButton(int32_t _index) const
{
    return _index >= 0 && _index < kMaxButtons && m_buttons[_index] != nullptr && m_buttons[_index]->IsVisible()
               ? m_buttons[_index]
               : nullptr;
}

void AlertPopup::OnLayoutLoaded()
{
    auto* main = GetLayout() != nullptr ? dynamic_cast<Dialog*>(GetLayout()->FindWidget("main")) : nullptr;
    if (main == nullptr)
        return;
    m_title = dynamic_cast<TextLabel*>(main->FindWidget("text_title"));
    m_message = dynamic_cast<TextLabel*>(main->FindWidget("text_message"));
    // Button i gets the handler that calls Press(i), so this order must match kButtonNames and the
    // alert's list of choices.
    void (AlertPopup::*const presses[kMaxButtons])(const Engine::String&) = {&AlertPopup::OnFirst,
                                                                          &AlertPopup::OnSecond, &AlertPopup::OnThird};
    for (int32_t i = 0; i < kMaxButtons; ++i) {
        m_buttons[i] = dynamic_cast<Button*>(main->FindWidget(kButtonNames[i]));
        m_captions[i] = dynamic_cast<TextLabel*>(main->FindWidget(kCaptionNames[i]));
        if (m_buttons[i] != nullptr)
            m_buttons[i]->m_clickSignal.Connect({this, presses[i]});
    }
    ShowFront();
}

void AlertPopup::OnLayoutUnloaded()
{
    // ShowFront returns early when m_shown is already the front alert, so a value left here would
    // keep the labels of a layout loaded later from being filled. The widget pointers go too, as
    // they came from the layout being unloaded.
    m_shown.reset();
    m_title = m_message = nullptr;
    std::fill(std::begin(m_buttons), std::end(m_buttons), nullptr);
    std::fill(std::begin(m_captions), std::end(m_captions), nullptr);
    // An alert that came while this one slid out shows again.
    ShowWhenPossible();
}

void AlertPopup::ShowFront()
{
    // An alert dismissed by its owner is dropped once it reaches the front; one further back stays
    // queued until then.
    while (!s_queue.empty() && !s_queue.front()->IsVisible())
        s_queue.pop_front();
    if (s_queue.empty()) {
        m_shown.reset();
        if (Hud::GetInstance().GetTopScreen() == this)
            Hud::GetInstance().PopScreen(true);
        return;
    }
    // UpdateScreen leads here again and again: an alert already drawn is not written into the
    // widgets a second time.
    if (m_shown == s_queue.front())
        return;
    m_shown = s_queue.front();
    if (m_title != nullptr)
        m_title->SetText(m_shown->GetTitle().c_str(), false);
    if (m_message != nullptr)
        m_message->SetText(BreakLines(m_shown->GetMessage()).c_str(), false);
    const std::vector<std::string>& choices = m_shown->GetButtons();
    for (int32_t i = 0; i < kMaxButtons; ++i) {
        // With two choices, buttons 0 and 1 show and button 2 is hidden. Both states are set
        // because the alert before may have had another number of choices.
        const bool used = size_t(i) < choices.size();
        if (m_buttons[i] != nullptr)
            m_buttons[i]->SetVisible(used);
        if (m_captions[i] != nullptr) {
            m_captions[i]->SetVisible(used);
            if (used)
                m_captions[i]->SetText(choices[size_t(i)].c_str(), false);
        }
    }
}

void AlertPopup::UpdateScreen(uint32_t /*_frameTime*/)
{
    // Its owner may take the alert away (the store's answer came another way).
    if (Hud::GetInstance().CanShowScreen())
        ShowFront();
}

void AlertPopup::Press(int32_t _index)
{
    if (!m_shown || !Hud::GetInstance().CanShowScreen())
        return;
    // The copy keeps hold of the alert, since ShowFront resets m_shown or points it at the next
    // one.
    const std::shared_ptr<Platform::AlertView> pressed = m_shown;
    // Must come before ShowFront, which would otherwise find the pressed alert still visible at
    // the front and stay on it. An alert queued twice loses both entries and is answered once.
    s_queue.erase(std::remove(s_queue.begin(), s_queue.end(), pressed), s_queue.end());
    ShowFront();
    AnswerWhenSettled(pressed, _index);
}

void AlertPopup::AnswerWhenSettled(std::shared_ptr<Platform::AlertView> _alert, int32_t _index)
{
    if (Hud::GetInstance().CanShowScreen()) {
        _alert->DismissWithButton(_index);
        return;
    }
    // Posts itself again until the HUD is ready. The alert moves from one closure to the next,
    // which keeps it alive without a popup and is why the lambda is mutable.
    Platform::RunLoop::Main().Post(
        [alert = std::move(_alert), _index]() mutable { AnswerWhenSettled(std::move(alert), _index); });
}

void AlertPopup::OnBack(const Engine::String& /*_source*/)
{
    // With three choices this is Press(2). An alert without choices ignores the back key, as there
    // is no last index to press.
    if (m_shown && !m_shown->GetButtons().empty())
        Press(int32_t(m_shown->GetButtons().size()) - 1);
}

} // namespace Kelvane::Fizzgrove
