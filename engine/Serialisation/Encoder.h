#pragma once
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Engine::Zov {

class Encoder;

// A record that names its members to an encoder, which fills or takes them.
class IDescribable {
public:
    virtual void Describe(Encoder& _encoder) = 0;

protected:
    ~IDescribable() = default;
};

struct LastError {
    uint8_t m_Status = 1; // 0 once an error was recorded
    String m_Message;
};

// Walks a record's members by key. The collection pattern: pass the collection's
// count to BeginArray (negative back: the member is missing), Read each element,
// EndArray; maps the same with BeginMap, member names arriving as keys.
class Encoder {
public:
    virtual void BeginArray(int32_t& _count) = 0;
    virtual bool BeginMap(int32_t& _count) = 0;
    virtual bool BeginObject() = 0;
    virtual void EndArray() = 0;
    virtual void EndMap() = 0;
    virtual void EndObject() = 0;
    virtual const String& GetKey() const = 0;
    virtual void SetKey(const String& _key) = 0;
    virtual void Read(uint16_t& _value) = 0;
    virtual void Read(int32_t& _value) = 0;
    virtual void Read(int64_t& _value) = 0;
    virtual void Read(float& _value) = 0;
    virtual void Read(double& _value) = 0;
    virtual void Read(bool& _value) = 0;
    virtual void Read(String& _value) = 0;
    virtual void Describe(IDescribable& _record) = 0;
    virtual const LastError& GetLastError() const = 0;

protected:
    ~Encoder() = default;
};

} // namespace Kelvane::Engine::Zov
