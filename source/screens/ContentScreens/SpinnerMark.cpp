#include "source/screens/ContentScreens/SpinnerMark.h"

#include "engine/Core/Log.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/Dialog.h"
#include "source/screens/Loading/SpinnerGraphics.h"

#include <string>

namespace Kelvane::Fizzgrove {

SpinnerGraphics* StartSpinnerAtMark(Dialog* _dialog, const char* _mark, const char* _layout)
{
    Engine::Node* mark = _dialog != nullptr ? _dialog->FindWidget(_mark) : nullptr;
    if (mark == nullptr) {
        Engine::LogError((std::string(_layout) + ": no \"" + _mark + "\" in the dialog \"main\"").c_str());
        return nullptr;
    }
    mark->SetVisible(false);
    auto* spinner = new SpinnerGraphics();
    spinner->SetPosition(mark->GetTransform()->GetPosition());
    _dialog->AddChild(spinner);
    spinner->Start();
    return spinner;
}

} // namespace Kelvane::Fizzgrove
