#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Kelvane::Engine {
class JsonValue;
}

namespace Kelvane::Fizzgrove {

// Reads the members of one layout object with the layout's value rules: absent
// numbers, flags and arrays read as zero, false and empty; numbers accept
// booleans, ints accept reals (truncated), flags accept numbers and strings.
// A string member that is absent or not a string, or a number given a string,
// array or object, is an error: it is recorded ("Missing JSON Key: ..." with the
// object's path), counted, and the member reads as empty or zero. Every key asked
// of an object is noted, so a checker can list the members nothing reads.
class LayoutReader {
public:
    // One object of the tree being read, with its path for messages.
    class Scope {
    public:
        Scope(LayoutReader& _reader, const Engine::JsonValue* _object, std::string _path);

        float ReadFloat(const char* _key) const;
        int32_t ReadInt(const char* _key) const;
        uint32_t ReadUInt(const char* _key) const;
        uint16_t ReadUInt16(const char* _key) const { return uint16_t(ReadUInt(_key)); }
        // A count from 0 to 65535; a negative or larger one is an error and reads as 0.
        uint16_t ReadCount(const char* _key) const;
        bool ReadBool(const char* _key) const;
        Engine::String ReadString(const char* _key) const;
        // Records an error for a member whose value breaks a rule of its object.
        void Refuse(const char* _key, const std::string& _why) const;
        // The member object of that key; an absent or mistyped one gives an empty
        // scope (every member reads as absent), a mistyped one is also an error.
        Scope Object(const char* _key) const;
        // The elements of an array member, each an object scope; absent: none.
        std::vector<Scope> Array(const char* _key) const;

    private:
        const Engine::JsonValue* Member(const char* _key) const;
        void Fail(const char* _key, const char* _expected, const Engine::JsonValue* _found) const;

        LayoutReader* m_reader;
        const Engine::JsonValue* m_object; // null: an empty object
        std::string m_path;
        size_t m_visit = 0; // the object's entry of the reader's visits
    };

    // The root scope of a tree the caller keeps alive while reading.
    Scope Root(const Engine::JsonValue* _root);

    uint32_t GetErrorCount() const { return uint32_t(m_errors.size()); }
    const std::vector<std::string>& GetErrors() const { return m_errors; }
    // "path.key" of every member of the objects read that no read asked for.
    std::vector<std::string> UnreadMembers() const;

private:
    struct Visited {
        const Engine::JsonValue* object;
        std::string path;
        std::set<std::string> asked;
    };

    std::vector<std::string> m_errors;
    std::vector<Visited> m_visited;
};

} // namespace Kelvane::Fizzgrove
