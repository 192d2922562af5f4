#pragma once
#include "source/gui/GUIScreen.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;
class Friend;
class FriendWidget;
class ScrollPane;
class Widget;

// The friends to send lives to, or to ask for lives or for help with a gate: the
// friends who play and may be asked again (a cool-down per friend and kind), all
// ticked at first. Sending opens the social network's request dialog for the ticked
// friends, then the HUD sends the mailbox message to each friend the dialog names.
// Callers set the mode (and the gate for mode 2) before showing it.
class MessagingFriendsList : public GUIScreen {
    KELVANE_CLASS(MessagingFriendsList, GUIScreen)

public:
    enum eMode : int32_t { eMode_SendLives = 1, eMode_AskForHelp = 2, eMode_AskForLives = 3 };

    static constexpr const char* kLayoutName = "screen_friends_list.json";
    // At most this many friends are listed; a longer list is sampled across.
    static constexpr size_t kMaxRows = 20;

    MessagingFriendsList();

    // Either setter on a shown list fills it anew for the new mode or gate.
    void SetMode(int32_t _mode);
    int32_t GetMode() const { return m_mode; }
    // The name of the gate to ask help for, in mode 2.
    void SetGateId(const Engine::String& _gateId);

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;
    void OnTransitionOutStarted() override;

    // Whether the friend may be listed in the current mode now (see the class note).
    bool IsFriendEligible(const Friend& _friend) const;
    // Ticks every row, or unticks every row when all are ticked.
    void OnSelectAllPressed(const Engine::String& _button = Engine::String());
    // Opens the request dialog for the ticked friends; signed out or offline it shows
    // the connection-needed screen instead.
    void OnSendPressed(const Engine::String& _button = Engine::String());
    // The request dialog's answer: a completed request sends the mode's message to
    // each named friend, then the screen closes; a cancel keeps it open.
    void OnRequestDialogResult(bool _cancelled, const std::string& _result);

    int32_t GetSelectedCount() const { return m_selected; }
    int32_t GetTotal() const { return m_total; }
    // The rows in pane order; owned by the pane.
    const std::vector<FriendWidget*>& GetRows() const { return m_rows; }

    // Which of _count eligible friends (in social-id order) get rows: all up to
    // kMaxRows - 1, else kMaxRows positions, one drawn from each bucket of
    // _count / kMaxRows friends, the last bucket taking the remainder too.
    static std::vector<size_t> PickRows(size_t _count);

private:
    void Rebind();
    void Populate();
    void OnRowToggled(bool _ticked);
    // The send button and images follow the selection.
    void ShowSelection();
    bool CanSend() const;

    int32_t m_mode = 0;
    Engine::String m_gateId;
    ScrollPane* m_pane = nullptr;
    Widget* m_selectAllTick = nullptr;
    Button* m_sendButton = nullptr;
    Widget* m_disabledImage = nullptr;
    Widget* m_enabledImage = nullptr;
    Button* m_selectAllButton = nullptr;
    Button* m_backButton = nullptr;
    std::vector<FriendWidget*> m_rows;
    Engine::Vec2 m_rowOrigin;
    float m_rowHeight = 0.0f;
    int32_t m_selected = 0;
    int32_t m_total = 0;
};

} // namespace Kelvane::Fizzgrove
