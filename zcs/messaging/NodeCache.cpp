/*
 * Remembers in a per-player file which node each actor lives on, and turns that into a request
 * header line. Both headerLine and store derive the file name first, then take the lock and parse
 * the whole file through readCache. Storage and parse trouble is logged rather than thrown, so a
 * request can still be built with the unknown node.
 */
#include "zcs/messaging/NodeCache.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/util/JSON.h"
#include "zcs/core/Exception.h"
#include "zcs/session/LocalStorage.h"

namespace zcs::messaging {

namespace {

const char* const kTag = "Messaging";
const char* const kFilePrefix = "hivelet_messaging_";

// The cache's value; null for an empty text, and (logged) for a text that is no
// JSON object.
util::JSON readCache(const std::string& _fileName, const std::string& _text)
{
    if (_text.empty())
        return util::JSON();
    try {
        util::JSON root = util::JSON::parse(_text);
        if (root.getType() == util::JSON::Object)
            return root;
        TARNEL_LOG(kTag, lang::log::Error, "The node cache %s is corrupt: it holds no object", _fileName.c_str());
    } catch (const util::JSON::JSONException& error) {
        TARNEL_LOG(kTag, lang::log::Error, "The node cache %s is corrupt: %s", _fileName.c_str(), error.what());
    }
    return util::JSON();
}

} // namespace

bool NodeCache::isSafeNode(const std::string& _node)
{
    for (const char c : _node) {
        const auto byte = static_cast<unsigned char>(c);
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there
        // and count as below 0x20. A carriage return or line feed is refused because it would end
        // the header line early.
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return true;
}

std::optional<std::string> NodeCache::fileName(const std::string& _playerId)
{
    // The explicit length 3 keeps the NUL in the search set; a plain C string would stop before
    // it. A single dot passes, so "a.b" is accepted and "a..b" is not.
    if (_playerId.find_first_of(std::string("/\\\0", 3)) != std::string::npos ||
        _playerId.find("..") != std::string::npos) {
        TARNEL_LOG(kTag, lang::log::Error, "No node cache: the player id is not a safe file name");
        return std::nullopt;
    }
    return kFilePrefix + _playerId;
}

std::string NodeCache::headerLine(const std::string& _playerId, const std::string& _nodeKey)
{
    const std::string prefix = "Node-Key: ";
    const std::optional<std::string> name = fileName(_playerId);
    if (!name)
        return prefix + kUnknownNode;
    lang::MutexLock lock(m_mutex);
    util::JSON root;
    try {
        root = readCache(*name, LocalStorage(*name).getData());
    } catch (const Exception& error) {
        TARNEL_LOG(kTag, lang::log::Error, "The node cache %s cannot be read: %s", name->c_str(), error.what());
        return prefix + kUnknownNode;
    }
    const util::JSON* nodes = root.find("nodes", util::JSON::Object);
    const std::string* node = nodes != nullptr ? nodes->findString(_nodeKey) : nullptr;
    if (node == nullptr)
        return prefix + kUnknownNode;
    // store writes the node as given and the file may hold anything, so the check is made here,
    // just before the value enters a header.
    if (!isSafeNode(*node)) {
        TARNEL_LOG(kTag, lang::log::Error, "The node cache %s holds a node with a control character", name->c_str());
        return prefix + kUnknownNode;
    }
    return prefix + *node;
}

void NodeCache::store(const std::string& _playerId, const std::string& _nodeKey, const std::string& _node)
{
    const std::optional<std::string> name = fileName(_playerId);
    if (!name)
        return;
    // Held from read to write, since two interleaved stores would otherwise each write back the
    // old file plus their own key and lose one of them.
    lang::MutexLock lock(m_mutex);
    try {
        LocalStorage storage(*name);
        util::JSON root = readCache(*name, storage.getData());
        util::JSON& nodes = root["nodes"];
        // Covers a new or corrupt cache as well as a "nodes" member of another type. Storing "n2"
        // under "u1234" in an empty file gives {"nodes":{"u1234":"n2"}}.
        if (nodes.getType() != util::JSON::Object)
            nodes = util::JSON(util::JSON::Object);
        nodes[_nodeKey] = _node;
        storage.setData(root.toString());
    } catch (const Exception& error) {
        TARNEL_LOG(kTag, lang::log::Error, "The node cache %s cannot be read: %s", name->c_str(), error.what());
    }
}

} // namespace zcs::messaging
