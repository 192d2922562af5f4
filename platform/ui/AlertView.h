#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Platform {

// A native alert with a title, a message and buttons. The running game draws it as a popup of
// its own (SetPresenter), so the game goes on drawing, taking input and signals while it shows;
// without a presenter it is a modal SDL message box over the game's window. Without a window, or
// whenever the setting KELVANE_ALERT_ANSWERS is set, presses come from that script instead:
// button indices separated by commas, one for each alert shown, in order ("1,0": the first alert
// presses its second button, the next its first); "-" or the end of the list leaves that alert
// open. A scripted or boxed press reaches the delegate later, from the main run loop, as the
// system's alerts do; a presenter's when the player presses.
class AlertView : public std::enable_shared_from_this<AlertView>
{
public:
    AlertView(std::string _title, std::string _message);
    ~AlertView();
    AlertView(const AlertView&) = delete;
    AlertView& operator=(const AlertView&) = delete;

    // Buttons count from 0 in the order they are added.
    void AddButton(std::string _title);
    const std::vector<std::string>& GetButtons() const { return m_buttons; }
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetMessage() const { return m_message; }

    // Hears the index of the pressed button; empty: presses go unheard.
    void SetDelegate(std::function<void(int)> _delegate) { m_delegate = std::move(_delegate); }

    // Main thread only. The alert stays visible until a press reaches it or it is dismissed.
    void Show();
    bool IsVisible() const { return m_visible; }
    // Takes the alert away as the given button would, telling the delegate as a press does.
    void DismissWithButton(int _index);

    // Some alert is visible over the game (a system view is on top).
    static bool IsAnyVisible();

    // Main thread only. Shows each alert from now on that no script answers: it draws the alert
    // until the alert is no longer visible, and answers a press with DismissWithButton. Empty
    // goes back to the system's box.
    static void SetPresenter(std::function<void(std::shared_ptr<AlertView>)> _presenter);

    // Tests: scripted answers from now on, replacing the setting's.
    static void SetScriptedAnswers(const std::string& _answers);
    // Tests: the system's box from now on, whatever the setting says.
    static void ClearScriptedAnswers();

private:
    // The next scripted index, -1 for none; false when no script is in force.
    static bool NextScriptedAnswer(int& _index);
    // The SDL message box's answer; one it cannot show answers as closed.
    int RunMessageBox() const;
    void DeliverLater(int _index);
    void SetVisible(bool _visible);

    std::string m_title;
    std::string m_message;
    std::vector<std::string> m_buttons;
    std::function<void(int)> m_delegate;
    bool m_visible = false;
};

} // namespace Kelvane::Platform
