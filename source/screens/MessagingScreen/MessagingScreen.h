#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class AcceptInProgress;
class Button;
class GiftMessage;
class Message;
class MessagingView;
class ScrollPane;
class TextLabel;
class Widget;

// The player's messages from friends: the lives given and asked for, each with a
// tick. Accepting takes the ticked lives (within the lives cap) and answers the
// ticked requests through the social network's request dialog, with a life for
// each friend the dialog names. The list follows the HUD's fetched messages.
class MessagingScreen : public GUIScreen {
    KELVANE_CLASS(MessagingScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_messages.json";
    // The lives up to which gifts are taken: a gift is accepted while the lives
    // and the lives already accepted are at most this.
    static constexpr int32_t kLivesCap = 4;

    MessagingScreen();
    ~MessagingScreen() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    // Rebuilds the list when the HUD's messages changed; shows the got-help popup
    // when it has an entry.
    void UpdateScreen(uint32_t _frameTime) override;
    void OnBack(const Engine::String& _source) override;
    void OnTransitionOutStarted() override;
    // Rebuilds the list now: every row ticked, the header controls shown only with rows.
    void Refresh();
    // Queues the ticked gifts within the lives cap and opens the request dialog for
    // the ticked requests; with none the screen closes at once.
    void OnAcceptPressed(const Engine::String& _button = Engine::String());
    // Ticks every row, or unticks every row when all are ticked.
    void OnSelectAllPressed(const Engine::String& _button = Engine::String());
    // The request dialog's answer: each pending request of a named friend is answered
    // (a life, or the gate's help) and the screen closes; a cancel keeps it open.
    void OnRequestDialogResult(bool _cancelled, const std::string& _result);

    // The message of a mailbox body into _message (the caller owns it); false, with
    // _message untouched, for a body that is no message (logged).
    static bool CreateMessage(const std::string& _body, Message** _message);

    // Null while the layout is not loaded.
    MessagingView* GetView() const { return m_view.Get(); }
    int32_t GetSelectedCount() const { return m_selected; }
    int32_t GetTotal() const { return m_total; }
    size_t GetPendingCount() const { return m_pending.size(); }

private:
    void OnSelectionChanged(bool _ticked);
    // The accept button and its images follow the selection.
    void ShowSelection();
    // A gift goes to the accept queue, a request waits for the dialog with its sender's
    // social id among the recipients; a sender who is no friend is skipped.
    void AcceptMessage(Message& _message, std::vector<std::string>& _recipients);
    // The gift's record; empty (kind 0) when the lives cap refuses it.
    Engine::SharedPtr<AcceptInProgress> AcceptGift(const GiftMessage& _gift);
    // Closes the screen when the router shows it; a page of the messages tab lists anew.
    void Close();

    Engine::SharedPtr<MessagingView> m_view;
    Widget* m_noMessagesPane = nullptr;
    Button* m_backButton = nullptr;
    ScrollPane* m_pane = nullptr;
    Engine::SharedPtr<Widget> m_archetype;
    Button* m_accept = nullptr;
    TextLabel* m_acceptCaption = nullptr;
    Widget* m_disabledImage = nullptr;
    Widget* m_enabledImage = nullptr;
    Button* m_selectAll = nullptr;
    Widget* m_selectAllTick = nullptr;
    Widget* m_selectAllLabel = nullptr;
    int32_t m_selected = 0;
    int32_t m_total = 0;
    int32_t m_livesAccepted = 0;
    std::vector<Engine::SharedPtr<Message>> m_pending;
    int32_t m_builtCount = -1;
};

} // namespace Kelvane::Fizzgrove
