#pragma once
#include "source/TQNUsers/Save/ISaveComponent.h"

namespace Kelvane::Fizzgrove {

// Whether the landing offer was taken on this device, kept in Documents apart from
// any profile: "smof.enc", scrambled and replaced whole ({"hasBeenClaimed": bool}).
// An older plain "smof.blob" is read in its place while it exists.
class SamsungOfferSaveData : public ISerialisable {
public:
    static constexpr const char* kFileName = "smof.enc";
    static constexpr const char* kOldFileName = "smof.blob";

    bool m_hasBeenClaimed = false;

    void Reset() override { m_hasBeenClaimed = false; }
    void WriteJson(Json::Value& _json) const override;
    // Only a JSON boolean counts; anything else is not claimed.
    void ReadJson(const Json::Value& _json) override;

    // False, logged, when the file could not be written.
    bool Save() const;
    // The claim as stored; a file that is missing, damaged or not JSON reads as not
    // claimed, its problem logged by name.
    void Load();
};

} // namespace Kelvane::Fizzgrove
