#pragma once
#include "engine/Collections/Stack.h"
#include "engine/Serialisation/Encoder.h"

#include <cstdint>

namespace Kelvane::Engine {
class JsonValue;
}

namespace Kelvane::Engine::Zov {

// Fills a record's members from a JsonValue tree. Missing or mistyped containers
// are counted and the last message kept; missing or mistyped scalars leave their
// targets as they were. Used once over one tree, which outlives it.
class JsonReader : public Encoder {
public:
    struct ChunkInfo {
        enum eKind : uint32_t { kObject = 0, kMap = 1, kArray = 2 };
        uint32_t m_Kind;
        uint32_t m_Position;
    };

    explicit JsonReader(JsonValue* _root) : m_pRoot(_root) {}
    ~JsonReader();
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    void BeginArray(int32_t& _count) override;
    bool BeginMap(int32_t& _count) override;
    bool BeginObject() override;
    void EndArray() override { End(); }
    void EndMap() override { End(); }
    void EndObject() override { End(); }
    const String& GetKey() const override { return m_Key; }
    void SetKey(const String& _key) override { m_Key = _key; }
    void Read(uint16_t& _value) override;
    void Read(int32_t& _value) override;
    void Read(int64_t& _value) override;
    void Read(float& _value) override;
    void Read(double& _value) override;
    void Read(bool& _value) override;
    void Read(String& _value) override;
    void Describe(IDescribable& _record) override { _record.Describe(*this); }
    const LastError& GetLastError() const override { return m_LastError; }

    uint32_t GetErrorCount() const { return m_ErrorCount; }

private:
    // The value the next read takes, by the kind of the innermost level; null when none.
    JsonValue* NextValue();
    // The member named by the key, for a container to begin.
    JsonValue* KeyedMember() const;
    void Push(uint32_t _kind, JsonValue* _container);
    void End();
    void RecordError(const char* _expected, const JsonValue* _found);

    JsonValue* m_pRoot;
    JsonValue* m_pCurrent = nullptr;
    uint32_t m_ErrorCount = 0;
    bool m_bStarted = false;
    String m_Key;
    LastError m_LastError;
    Stack<ChunkInfo*> m_Levels;
};

} // namespace Kelvane::Engine::Zov
