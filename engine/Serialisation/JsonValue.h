#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Engine {

// A node of the engine's JSON document tree: objects and arrays are JsonChunks,
// scalars JsonElements. Every node prints itself back as compact JSON.
class JsonValue {
public:
    enum eKind : int32_t { kObject = 0, kArray = 1, kElement = 2 };

    explicit JsonValue(eKind _kind) : m_Kind(_kind) {}
    virtual ~JsonValue() = default;
    JsonValue(const JsonValue&) = delete;
    JsonValue& operator=(const JsonValue&) = delete;

    virtual String ToJsonText() const = 0;

    eKind GetKind() const { return m_Kind; }
    bool IsObject() const { return m_Kind == kObject; }
    bool IsArray() const { return m_Kind == kArray; }
    JsonValue* GetParent() const { return m_pParent; }
    const String& GetName() const { return m_Name; }
    void SetName(const String& _name) { m_Name = _name; }
    virtual uint32_t GetChildCount() const { return 1; }

    // The first child named _key of a container; an element answers for itself.
    static JsonValue* FindMember(JsonValue* _container, const String& _key);

protected:
    // The quoted, escaped name and a colon, unless the name is to be left out.
    String NamePrefix() const;

    bool m_bOmitName = false;
    eKind m_Kind;
    JsonValue* m_pParent = nullptr;
    String m_Name;

    friend class JsonChunk;
};

// An object or an array; owns its children.
class JsonChunk : public JsonValue {
public:
    explicit JsonChunk(eKind _kind) : JsonValue(_kind) {}
    ~JsonChunk() override;

    String ToJsonText() const override;
    void AddChild(JsonValue* _child);
    JsonValue* GetChild(uint32_t _index) const { return m_Children[_index]; }
    uint32_t GetChildCount() const override { return m_Children.GetCount(); }

private:
    Array<JsonValue*> m_Children;
};

class JsonElement : public JsonValue {
public:
    enum eType : int32_t { kInteger = 0, kFloat = 1, kString = 2, kBoolean = 3, kNull = 4 };

    JsonElement() : JsonValue(kElement) {}

    String ToJsonText() const override;

    eType GetType() const { return m_Type; }
    bool IsInteger() const { return m_Type == kInteger; }
    bool IsFloat() const { return m_Type == kFloat; }
    bool IsString() const { return m_Type == kString; }
    bool IsBoolean() const { return m_Type == kBoolean; }
    int32_t GetInt() const { return int32_t(m_Integer); }
    int64_t GetInteger() const { return m_Integer; }
    float GetFloat() const { return m_Float; }
    bool GetBool() const { return m_Boolean; }
    const String& GetText() const { return m_Text; }

    void SetInteger(int64_t _value) { m_Type = kInteger; m_Integer = _value; }
    void SetFloat(float _value) { m_Type = kFloat; m_Float = _value; }
    void SetText(const String& _value) { m_Type = kString; m_Text = _value; }
    void SetBoolean(bool _value) { m_Type = kBoolean; m_Boolean = _value; }
    void SetNull() { m_Type = kNull; }

private:
    eType m_Type = kString;
    int64_t m_Integer = 0;
    float m_Float = 0.0f;
    bool m_Boolean = false;
    String m_Text;
};

// Quoted JSON string text with quotes, backslashes and control characters escaped.
String QuoteJsonText(const String& _text);

} // namespace Kelvane::Engine
