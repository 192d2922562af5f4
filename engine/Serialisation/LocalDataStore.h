#pragma once
#include "engine/Collections/Map.h"
#include "engine/Core/Class.h"
#include "engine/Serialisation/Packfile.h"

#include <cstdint>

namespace Kelvane::Engine {

class Blob;

// The engine's default device-local table of named values, for applications that
// ask for one. It follows the asset interface; loading and saving are empty.
class LocalDataStore : public Object {
    KELVANE_CLASS(LocalDataStore, Object)

public:
    static constexpr uint32_t kTypeTag = MakeTypeTag('L', 'D', 'a', 'S');

    LocalDataStore() = default;
    ~LocalDataStore() override = default;

    virtual bool LoadFromBlob(Blob&) { return true; }
    virtual void Serialise() {}
    virtual uint32_t GetTypeTag() const { return kTypeTag; }
    virtual void Clear();

    int32_t GetCount() const { return m_Count; }
    const Map<String, float>& GetValues() const { return m_Values; }

private:
    int32_t m_Count = 0;
    Map<String, float> m_Values;
};

} // namespace Kelvane::Engine
