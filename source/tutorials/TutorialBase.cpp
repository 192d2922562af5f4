/*
 * Runs a tutorial popup from its page's loading to its closing. Loading the page wires the OK
 * button to the same virtual handler the back key uses, while each update asks the controller
 * whether to close without a press. Tutorials hold their controller by plain pointer, so a list of
 * live tutorials lets a dying controller clear itself out of them.
 */
#include "source/tutorials/TutorialBase.h"

#include "engine/Core/Log.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/maphud/Hud.h"
#include "source/tutorials/ITutorialController.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {
constexpr float kOkButtonRaise = 2.0f;
constexpr uint32_t kOkPulsePauseMs = 1000;

// The tutorials alive now, so a controller that goes away can be forgotten.
std::vector<TutorialBase*>& LiveTutorials()
{
    static std::vector<TutorialBase*> s_live;
    return s_live;
}
} // namespace

ITutorialController::~ITutorialController()
{
    TutorialBase::ForgetController(this);
}

TutorialBase::TutorialBase(int32_t _tutorialId)
    : GUIScreen(GetLayoutPath(_tutorialId), ScreenId::kTutorial, 0),
      m_tutorialId(_tutorialId)
{
    LiveTutorials().push_back(this);
}

TutorialBase::~TutorialBase()
{
    // Without this, a controller destroyed later would make ForgetController read a dead tutorial.
    std::erase(LiveTutorials(), this);
}

void TutorialBase::ForgetController(const ITutorialController* _controller)
{
    for (TutorialBase* tutorial : LiveTutorials())
        if (tutorial->m_controller == _controller)
            tutorial->m_controller = nullptr;
}

Engine::String TutorialBase::GetLayoutPath(int32_t _tutorialId)
{
    // 258 & 0xFF is 2, giving "tutorials/tutorial_2.json", and -1 gives 255. The controller is
    // still asked with the full id.
    return Engine::String(("tutorials/tutorial_" + std::to_string(uint32_t(_tutorialId) & 0xFFu) + ".json").c_str());
}

void TutorialBase::Draw()
{
    GUIScreen::Draw();
    OnAfterDraw();
}

bool TutorialBase::HandleBack()
{
    // Going through the virtual call gives the back key any subclass's OK behaviour. The key
    // counts as handled even when the controller refuses to close.
    OnOkPressed();
    return true;
}

void TutorialBase::OnLayoutLoaded()
{
    Scene* page = GetLayout();
    m_mainDialog = page != nullptr ? dynamic_cast<Dialog*>(page->FindWidget("main", true)) : nullptr;
    auto* ok = m_mainDialog != nullptr ? dynamic_cast<Button*>(m_mainDialog->FindWidget("ok_button")) : nullptr;
    if (ok != nullptr) {
        Engine::Vec3 position = ok->GetTransform() != nullptr ? ok->GetTransform()->GetPosition() : Engine::Vec3();
        position.z += kOkButtonRaise;
        ok->SetPosition(position);
        ok->m_clickSignal.Connect({this, &TutorialBase::OnOkClicked});
        Hud::AttachSquashPulse(ok, kOkPulsePauseMs);
    } else {
        // Only the back key or a controller can close this one.
        Engine::LogError(
            (std::string(GetLayoutPath(m_tutorialId).CStr()) + ": no button \"ok_button\" in \"main\"").c_str());
    }
    // Reached with or without an OK button, so an override must allow for a null main dialog.
    OnTutorialReady();
}

void TutorialBase::UpdateScreen(uint32_t /*_frameTime*/)
{
    // With no controller the popup stays open here, whereas OnOkPressed closes it. A controller
    // that answers true closes it at the next update, without waiting for OK.
    if (m_controller != nullptr && m_controller->MayClose(m_tutorialId))
        Hud::GetInstance().PopScreen(true);
}

void TutorialBase::OnOkPressed()
{
    if (m_controller != nullptr && !m_controller->MayClose(m_tutorialId))
        return;
    Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
