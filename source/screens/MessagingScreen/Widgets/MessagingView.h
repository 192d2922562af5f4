#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/Object.h"
#include "engine/Signals/Delegate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

class Message;
class MessageWidget;
class Scene;
class ScrollPane;
class Widget;

// Builds the messages list: one row per life given or asked for by a friend, in the
// HUD's fetched mailbox messages, at most Hud::kMaxMessageRows, life requests first and older
// before newer. Received lives are acceptable while the lives would stay within
// the cap. Messages of players who are no friends, and gate messages, are
// discarded from the mailbox once the friends are known.
class MessagingView : public Engine::Object {
    KELVANE_CLASS(MessagingView, Engine::Object)

public:
    // The lives up to which received lives may be accepted (the full number less one).
    static constexpr int32_t kLivesCap = 4;
    // Names longer than this are cut and followed by "...".
    static constexpr size_t kNameLength = 10;

    // Makes the typed message of a body into the pointer; false, the pointer untouched,
    // for a body that gives none.
    using MessageParser = bool (*)(const std::string&, Message**);
    using TickHandler = Crosslane_Legacy::Delegate<void, bool>;

    void SetMessageParser(const MessageParser& _parser) { m_ParseMessage = _parser; }
    // Rebuilds the rows into _pane from the row button "Archetype" of the dialog
    // _template of _layout, placed from _archetype down, each tick reported to _onTick.
    void Build(ScrollPane* _pane, Scene* _layout, const char* _template, Widget* _archetype,
               const TickHandler& _onTick);
    int32_t GetShownCount() const { return m_ShownCount; }
    int32_t GetRowCount() const { return m_RowCount; }
    // The rows in their shown order; owned by the pane.
    std::vector<MessageWidget*> GetRows() const;

    // The name as a row shows it: at most kNameLength characters, then "...".
    static std::string ShortName(const std::string& _name);

private:
    struct Row {
        MessageWidget* widget;
        uint32_t timestamp;
        // 2 a life request, 3 a life received.
        int32_t type;
    };

    int32_t m_ShownCount = 0;
    int32_t m_RowCount = 0;
    MessageParser m_ParseMessage = nullptr;
    std::vector<Row> m_Rows;
};

} // namespace Kelvane::Fizzgrove
