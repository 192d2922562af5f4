/*
 * Maps each distinct name to a 16-bit handle and back, through one table shared by the whole
 * process. intern looks a name up by its hash and appends it to the slots when it is new, all
 * under the mutex. text reads a slot without the mutex: it only compares the handle with the
 * published count. This works because slots are never moved, changed or removed once published,
 * which also lets an Identifier keep a bare pointer to its text.
 */
#include "tarnel/modules/lang/Identifier.h"

#include "tarnel/modules/lang/Exception.h"
#include "tarnel/modules/lang/Mutex.h"

#include <atomic>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace lang {

namespace {

// MurmurHash3, x86 32-bit variant.
uint32_t murmurHash3(std::string_view _key, uint32_t _seed)
{
    constexpr uint32_t c1 = 0xcc9e2d51;
    constexpr uint32_t c2 = 0x1b873593;
    const auto rotate = [](uint32_t _value, int _bits) { return (_value << _bits) | (_value >> (32 - _bits)); };
    const auto* data = reinterpret_cast<const uint8_t*>(_key.data());
    const std::size_t length = _key.size();
    const std::size_t blocks = length / 4;
    uint32_t hash = _seed;
    for (std::size_t i = 0; i < blocks; ++i) {
        uint32_t k;
        std::memcpy(&k, data + i * 4, 4);
        k *= c1;
        k = rotate(k, 15);
        k *= c2;
        hash ^= k;
        hash = rotate(hash, 13);
        hash = hash * 5 + 0xe6546b64;
    }
    const uint8_t* tail = data + blocks * 4;
    uint32_t k = 0;
    // The one to three bytes left after the blocks are mixed in as a short block; a length of 7
    // has one block and a tail of 3.
    switch (length & 3) {
    case 3:
        k ^= static_cast<uint32_t>(tail[2]) << 16;
        [[fallthrough]];
    case 2:
        k ^= static_cast<uint32_t>(tail[1]) << 8;
        [[fallthrough]];
    case 1:
        k ^= tail[0];
        k *= c1;
        k = rotate(k, 15);
        k *= c2;
        hash ^= k;
        break;
    default:
        break;
    }
    hash ^= static_cast<uint32_t>(length);
    hash ^= hash >> 16;
    hash *= 0x85ebca6b;
    hash ^= hash >> 13;
    hash *= 0xc2b2ae35;
    hash ^= hash >> 16;
    return hash;
}

struct NameHash {
    std::size_t operator()(std::string_view _name) const { return murmurHash3(_name, 4); }
};

// Names are interned once and read from any thread: the slot text is written
// before the used count that publishes it.
struct Table {
    Table()
    {
        slots.reserve(Identifier::kCapacity);
        // Slot 0 has no entry in handles, so interning the text "<na>" itself yields an ordinary
        // new handle.
        slots.emplace_back("<na>");
        handles.max_load_factor(1.0f);
    }

    std::atomic<uint64_t> used{1};
    std::vector<std::string> slots;
    // The keys are views into the slot texts, so a slot that moved would leave its key dangling.
    std::unordered_map<std::string_view, uint16_t, NameHash> handles;
    Mutex mutex;
};

// Lives to the end of the process, past every static that may still name things.
Table& table()
{
    static Table* const instance = new Table;
    return *instance;
}

} // namespace

Identifier::Identifier(const char* _name) : Identifier(std::string_view(_name != nullptr ? _name : "")) {}

// m_handle is declared before m_text, so it is set by the time text reads it.
Identifier::Identifier(std::string_view _name) : m_handle(intern(_name)), m_text(text(m_handle)) {}

uint16_t Identifier::intern(std::string_view _name)
{
    if (_name.empty())
        return 0;
    Table& names = table();
    MutexLock lock(names.mutex);
    if (const auto found = names.handles.find(_name); found != names.handles.end())
        return found->second;
    // Slot 0 counts too, which leaves room for 32767 names; the highest handle, 32767, fits
    // uint16_t.
    if (names.slots.size() >= kCapacity)
        throw Exception("lang::Identifier: table full, cannot intern '{0}'", _name);
    const auto handle = static_cast<uint16_t>(names.slots.size());
    // Reserved up front, so the texts never move.
    const std::string& stored = names.slots.emplace_back(_name);
    names.handles.emplace(stored, handle);
    names.used.store(handle + 1u, std::memory_order_release);
    return handle;
}

const char* Identifier::text(uint16_t _handle)
{
    Table& names = table();
    if (_handle >= names.used.load(std::memory_order_acquire))
        return "<identifier handle out of range>";
    return names.slots[_handle].c_str();
}

} // namespace lang
