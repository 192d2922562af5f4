#pragma once
#include "source/gui/loading/Types.h"

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// Reads a layout file (path schemes and search order apply) into the scene
// record. False when the file cannot be read, is not valid JSON or breaks the
// record rules; each problem is one line of _errors, naming the file.
// With _unread, the members nothing reads are listed there ("dialogs[0].foo").
bool LoadLayoutFile(const std::string& _path, GUIScene& _scene, std::vector<std::string>& _errors,
                    std::vector<std::string>* _unread = nullptr);
// The same for layout text already in memory; _name stands for the file in messages.
bool ReadLayoutText(const char* _text, size_t _size, const std::string& _name, GUIScene& _scene,
                    std::vector<std::string>& _errors, std::vector<std::string>* _unread = nullptr);

} // namespace Kelvane::Fizzgrove
