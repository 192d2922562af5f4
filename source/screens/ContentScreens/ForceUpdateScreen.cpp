/*
 * Sends the player to the store page for their platform and reports the press to analytics.
 * Nothing here pops the screen, so it is still up when the player returns from the store, and the
 * button can be pressed again.
 */
#include "source/screens/ContentScreens/ForceUpdateScreen.h"

#include "engine/Application/DeviceServices.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/network/Analytics/ClientSideAnalytics.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(ForceUpdateScreen);

namespace {
// Store links of the game: the first for iOS, the third for Google Play.
constexpr int32_t kAppStoreLink = 0;
// Also the link for every platform other than iOS, as OnUpdatePressed tests for iOS alone.
constexpr int32_t kGooglePlayLink = 2;
constexpr int32_t kPlatformIos = 1;
} // namespace

ForceUpdateScreen::ForceUpdateScreen()
    : GUIScreen(kLayoutName, kScreenId, 0)
{
}

void ForceUpdateScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    // The dialog and the button inside it share one name, so the lookup takes two steps: the first
    // must yield a Dialog, the second a Button within it.
    auto* dialog = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("update_button")) : nullptr;
    m_UpdateButton = dialog != nullptr ? dynamic_cast<Button*>(dialog->FindWidget("update_button")) : nullptr;
    if (m_UpdateButton == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no button \"update_button\" in its dialog").c_str());
        return;
    }
    m_UpdateButton->m_clickSignal.Connect({this, &ForceUpdateScreen::OnUpdatePressed});
}

void ForceUpdateScreen::OnLayoutUnloaded()
{
    if (m_UpdateButton != nullptr)
        m_UpdateButton->m_clickSignal.Disconnect({this, &ForceUpdateScreen::OnUpdatePressed});
    m_UpdateButton = nullptr;
}

// Platform 1 picks link 0 and any other value picks link 2. Each press is reported, whether or not
// the store page opened.
void ForceUpdateScreen::OnUpdatePressed(const Engine::String& /*_button*/)
{
    const int32_t link = Engine::Platform::GetPlatform() == kPlatformIos ? kAppStoreLink : kGooglePlayLink;
    Engine::OpenURL(GameHelper::GetStoreLink(link));
    ClientSideAnalytics::GetInstance().ForcedUpdate();
}

} // namespace Kelvane::Fizzgrove
