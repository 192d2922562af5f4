#pragma once
#include "source/gui/Dialog.h"
#include "source/gui/loading/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// The root dialog of a screen, built from its layout file: one child dialog per
// top-level layout dialog that is not a composite face and passes its language
// filter. It keeps the layout for building further dialogs on demand.
class Scene : public Dialog {
public:
    // The caller owns the new tree. Null, with the file and each fault logged,
    // when the layout cannot be read or breaks the record rules.
    static Scene* Load(const Engine::String& _path);
    // A scene of a layout already read (taken over).
    static Scene* Build(std::unique_ptr<GUIScene> _layout);

    // The layout dialog of that id, built afresh and not attached; null when there
    // is none. Neither its language filter nor its composite mark is consulted.
    Dialog* CreateDialog(const std::string& _id);
    // One dialog with its images, buttons, text labels and icons; composite
    // button faces are looked up in _scene.
    static Dialog* BuildDialog(GUIDialog& _dialog, GUIScene& _scene);

    GUIScene& GetLayout() { return *m_layout; }

private:
    Scene(const Engine::String& _name, std::unique_ptr<GUIScene> _layout)
        : Dialog(_name), m_layout(std::move(_layout))
    {
    }
    // _faces holds the ids of the composite faces being built around this one.
    static Dialog* BuildDialog(GUIDialog& _dialog, GUIScene& _scene, std::vector<Engine::String>& _faces);

    std::unique_ptr<GUIScene> m_layout;
};

} // namespace Kelvane::Fizzgrove
