#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>
#include <string>

namespace Kelvane::Fizzgrove {

class Button;
class Message;
class MessagingView;
class ScrollPane;
class Widget;

// The player's messages from friends: the lives given and asked for, each with a
// tick. Accepting takes the ticked lives and answers the ticked requests with a
// life each. The list follows the HUD's fetched messages while shown.
class MessagingScreen : public GUIScreen {
    KELVANE_CLASS(MessagingScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_messages.json";
    // Layout names: the scroll pane, the dialog holding the row record and the row
    // archetype it builds, the accept button.
    static constexpr const char* kPane = "messages_list";
    static constexpr const char* kRowTemplate = "message_template";
    static constexpr const char* kArchetype = "MessageButton";
    static constexpr const char* kAcceptButton = "button_accept";

    MessagingScreen();
    ~MessagingScreen() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    // Rebuilds the list when the HUD's messages changed.
    void UpdateScreen(uint32_t _frameTime) override;
    // Rebuilds the list now.
    void Refresh();
    // Queues the ticked lives as one accept and sends a life for each ticked request,
    // whose message is accepted too; the rows go as the HUD accepts them.
    void AcceptSelected();
    // Null while the layout is not loaded.
    MessagingView* GetView() const { return m_view.Get(); }

private:
    void ParseMessage(const std::string& _body, Message** _message);
    void OnTickChanged(bool _ticked);
    void OnAccept(const Engine::String& _button);
    void UpdateAcceptButton();

    Engine::SharedPtr<MessagingView> m_view;
    ScrollPane* m_pane = nullptr;
    Widget* m_archetype = nullptr;
    Button* m_accept = nullptr;
    int32_t m_builtCount = -1;
};

} // namespace Kelvane::Fizzgrove
