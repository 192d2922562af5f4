#pragma once
#include "tarnel/modules/lang/Mutex.h"

#include <optional>
#include <string>

namespace zcs::messaging {

// Where the backend keeps each actor the player talks to: one encrypted local file
// per player ("hivelet_messaging_" + player id) holding {"nodes": {node key: node}}.
// The host thread reads it to build requests while the worker writes it after a
// move, so every access holds the cache's lock and reads the whole file.
class NodeCache {
public:
    static constexpr const char* kUnknownNode = "_index";

    // The header line naming the actor's node: "Node-Key: " + the cached node, or
    // + "_index" when none is known or the file cannot be read. A corrupt file
    // counts as empty and is logged.
    std::string headerLine(const std::string& _playerId, const std::string& _nodeKey);
    // Keeps the node under the key, other keys as they were; a corrupt file is
    // logged and started afresh. Nothing is kept for a player id that is no safe
    // file name or when the file cannot be read.
    void store(const std::string& _playerId, const std::string& _nodeKey, const std::string& _node);

    // A node may go into a header line: it holds no control character.
    static bool isSafeNode(const std::string& _node);
    // The player's file; nothing (logged) for an id holding "/", "\", ".." or NUL.
    static std::optional<std::string> fileName(const std::string& _playerId);

private:
    lang::Mutex m_mutex;
};

} // namespace zcs::messaging
