#pragma once
#include "engine/Core/Quaternion.h"
#include "source/TQNUsers/Save/SaveFile.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// Small game-wide queries.
class GameHelper {
public:
    // True while the remotely configured additional pigs are active: while
    // the active pig pack is enabled.
    static bool IsAdditionalPigsActive();

    // The scrambled save-file format (SaveFile.h): the text scrambled with the
    // save-file key, followed by its check value, written crash-safe.
    static bool WriteEncryptedFile(const Engine::String& _path, const std::string& _text)
    {
        return SaveFile::WriteEncryptedFile(_path, _text);
    }
    // False when the file (and its backup) is missing, empty or damaged.
    static bool ReadEncryptedFile(const Engine::String& _path, std::string& _text)
    {
        return SaveFile::ReadEncryptedFile(_path, _text);
    }
    // The bubbles the launcher holds for swapping: 3 while the local event "Triple_Swap"
    // runs, else 2.
    static int32_t GetSwapQueueSize();
    // The rotation about the screen normal that Node::SetRotation takes.
    static Engine::Quaternion RotationFromAngle(float _radians);

    // The running special event shows its collection items (kind-50 bubbles,
    // flag 0x100) on levels: a "Collection_Mini" event is active.
    static bool IsCollectionEventActive();
};

} // namespace Kelvane::Fizzgrove
