/*
 * Connects the popup's two buttons to their handlers while its layout is loaded. Loading finds the
 * buttons and connects their click signals, and unloading undoes both. A claim goes to the offer
 * and the player and then leaves by the same route as closing.
 */
#include "source/SamsungOffer/SamsungOfferScreen.h"

#include "engine/Core/Log.h"
#include "source/SamsungOffer/SamsungOffer.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SamsungOfferScreen);

namespace {

const char* const kContentsDialog = "contents";

} // namespace

SamsungOfferScreen::SamsungOfferScreen(int32_t /*_variant*/)
    : GUIScreen(kLayoutName, ScreenId::kSignIn, 0)
{
}

void SamsungOfferScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* contents = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget(kContentsDialog)) : nullptr;
    // A missing widget, or one of another type, is logged and gives null, so the popup still works
    // with the other button.
    const auto button = [contents](const char* _name) {
        auto* found = contents != nullptr ? dynamic_cast<Button*>(contents->FindWidget(_name)) : nullptr;
        if (found == nullptr)
            Engine::LogError((std::string(kLayoutName) + ": no button \"" + _name + "\" in the dialog \""
                              + kContentsDialog + "\"")
                                 .c_str());
        return found;
    };
    m_claimButton = button("claim_button");
    m_closeButton = button("close_button");
    if (m_claimButton != nullptr)
        m_claimButton->m_clickSignal.Connect({this, &SamsungOfferScreen::OnClaim});
    if (m_closeButton != nullptr)
        m_closeButton->m_clickSignal.Connect({this, &SamsungOfferScreen::OnBack});
}

void SamsungOfferScreen::OnLayoutUnloaded()
{
    // Must name the same object and method as the Connect in OnLayoutLoaded. Clearing the pointers
    // afterwards makes a second unload harmless.
    if (m_claimButton != nullptr)
        m_claimButton->m_clickSignal.Disconnect({this, &SamsungOfferScreen::OnClaim});
    if (m_closeButton != nullptr)
        m_closeButton->m_clickSignal.Disconnect({this, &SamsungOfferScreen::OnBack});
    m_claimButton = m_closeButton = nullptr;
}

void SamsungOfferScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen();
}

void SamsungOfferScreen::OnClaim(const Engine::String& _button)
{
    if (SamsungOffer* offer = SamsungOffer::Find()) {
        // Marks the device in memory only. Claim then sets the mark again and writes it, and its
        // grant depends on the profile's flag, so this does not block the gift.
        offer->SetClaimed(true, false);
        TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
        offer->Claim(*player, true);
        // The grant is kept at once, not at the next usual save.
        player->Save();
    }
    // Runs without an offer too, so the button closes the popup in either case.
    OnBack(_button);
}

} // namespace Kelvane::Fizzgrove
