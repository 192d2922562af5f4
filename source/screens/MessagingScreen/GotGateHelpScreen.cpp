/*
 * Runs a popup that lets the player thank gate helpers by sending them lives through the social
 * network's request dialog. Loading the layout moves the newest queued entry into m_current,
 * unless one is already there, and fills the helper slots with ticks and pictures from it. The OK
 * button addresses the request to the helpers still awaiting lives. A completed request or the
 * back button drops m_current and pops the screen, so the next load takes the next entry.
 */
#include "source/screens/MessagingScreen/GotGateHelpScreen.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Localization/Localization.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/maphud/Hud.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/state/ConnectionManager.h"
#include "source/state/SocialPictureUrl.h"

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(GotGateHelpScreen);

namespace {

constexpr const char* kFriendButtons[] = {"friend_one", "friend_two", "friend_three"};

bool CanSendLives()
{
    // Both the connection manager and the connectivity service must report a connection. A true
    // result also proves that the service manager exists, which OnOkPressed relies on when it uses
    // the instance without a null test.
    const auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    const auto* link = services != nullptr ? services->GetService<Crosslane_Legacy::ConnectivityService>() : nullptr;
    return ConnectionManager::GetInstance().IsConnected() && link != nullptr && link->IsConnected();
}

} // namespace

GotGateHelpScreen::GotGateHelpScreen() : GUIScreen(kLayoutName, ScreenId::kReward, 0) {}

// Defined here, where LeaderboardScreenImage is a complete type, because the unique_ptr in Picture
// needs that to delete the image.
GotGateHelpScreen::~GotGateHelpScreen()
{
    ReleasePictures();
}

std::array<Engine::String, GotGateHelpScreen::kHelpers> GotGateHelpScreen::Helpers(const GateProgress& _gate)
{
    return {_gate.fbIdOne, _gate.fbIdTwo, _gate.fbIdThree};
}

bool GotGateHelpScreen::AwaitsLives(const GateProgress& _gate, size_t _rank)
{
    // The range test comes first, so a rank of 3 or more can't index past the array.
    return _rank < kHelpers && !Helpers(_gate)[_rank].IsEmpty() && !_gate.HasSentLife(uint32_t(_rank));
}

bool GotGateHelpScreen::HasPendingInfo()
{
    // Examines the back entry, the one OnLayoutLoaded would take next, and stops at the first with
    // a helper awaiting lives; older entries beneath it stay unexamined. An entry with a null gate
    // counts as finished and is dropped. m_current plays no part in the answer.
    while (!m_queue.empty()) {
        const Info& last = *m_queue.back();
        for (size_t rank = 0; rank < kHelpers; ++rank) {
            if (last.gate != nullptr && AwaitsLives(*last.gate, rank))
                return true;
        }
        m_queue.pop_back();
    }
    return false;
}

void GotGateHelpScreen::OnLayoutLoaded()
{
    // A reload while an entry is still current keeps that entry instead of using up another one
    // from the queue.
    if (!m_current && !m_queue.empty()) {
        m_current = std::move(m_queue.back());
        m_queue.pop_back();
    }
    auto* scroll = dynamic_cast<Dialog*>(GetLayout()->FindWidget("Scroll"));
    if (scroll == nullptr)
        return;
    m_backButton = dynamic_cast<Button*>(scroll->FindWidget("button_back", true));
    m_okButton = dynamic_cast<Button*>(scroll->FindWidget("ok_button", true));
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Connect({this, &GotGateHelpScreen::OnBack});
    if (m_okButton != nullptr)
        m_okButton->m_clickSignal.Connect({this, &GotGateHelpScreen::OnOkPressed});
    if (auto* text = dynamic_cast<TextLabel*>(scroll->FindWidget("text_family_share_01", true))) {
        const Engine::String parameter = m_current ? m_current->textParameter : Engine::String();
        // The text the layout gave the label serves as the localization key, and the entry's
        // parameter is filled into the result.
        text->SetText(Engine::Localization::GetText(text->GetText(), parameter), true);
    }
    std::array<Engine::String, kHelpers> helpers;
    if (m_current && m_current->gate != nullptr)
        helpers = Helpers(*m_current->gate);
    // Detaches whatever an earlier load left behind before the loop overwrites m_pictures.
    ReleasePictures();
    for (size_t rank = 0; rank < kHelpers; ++rank) {
        auto* slot = dynamic_cast<Button*>(scroll->FindWidget(kFriendButtons[rank], true));
        if (slot == nullptr)
            continue;
        slot->SetTouchEnabled(false);
        if (Widget* tick = slot->FindWidget("icon_tick", true))
            tick->SetVisible(!helpers[rank].IsEmpty());
        Widget* placeholder = slot->FindWidget("player_avatar", true);
        if (placeholder == nullptr)
            continue;
        const Engine::Rect area = placeholder->GetContentRect();
        const float width = area.maxX - area.minX;
        const float height = area.maxY - area.minY;
        Picture& picture = m_pictures[rank];
        // Offset by half its size to centre the picture on the placeholder's origin: an 80 by 60
        // area starts at -40, -30.
        picture.drawer = new Engine::TextureDrawerImageDelayed(-width / 2.0f, -height / 2.0f, width, height);
        placeholder->AddChild(picture.drawer);
        picture.image = std::make_unique<LeaderboardScreenImage>();
        picture.image->SetImageDrawer(picture.drawer);
        std::string url;
        GetSocialPictureUrl(helpers[rank].CStr(), true, url);
        picture.image->SetName(url);
    }
}

void GotGateHelpScreen::OnLayoutUnloaded()
{
    ReleasePictures();
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Disconnect({this, &GotGateHelpScreen::OnBack});
    if (m_okButton != nullptr)
        m_okButton->m_clickSignal.Disconnect({this, &GotGateHelpScreen::OnOkPressed});
    m_backButton = nullptr;
    m_okButton = nullptr;
}

void GotGateHelpScreen::ReleasePictures()
{
    for (Picture& picture : m_pictures) {
        // The image lets go of its drawer before the drawer leaves the widget tree, so it isn't
        // left pointing at a removed one. Clearing both members makes a repeated call harmless, as
        // when the destructor runs after an unload.
        if (picture.image != nullptr)
            picture.image->SetImageDrawer(nullptr);
        if (picture.drawer != nullptr && picture.drawer->GetParent() != nullptr)
            picture.drawer->GetParent()->RemoveChild(picture.drawer);
        picture.image.reset();
        picture.drawer = nullptr;
    }
}

void GotGateHelpScreen::OnBack(const Engine::String& /*_source*/)
{
    // Going back discards the entry even if no lives were sent; it doesn't return to the queue.
    m_current.reset();
    Hud::GetInstance().PopScreen();
}

void GotGateHelpScreen::OnOkPressed(const Engine::String& /*_button*/)
{
    if (!m_current || m_current->gate == nullptr || !CanSendLives())
        return;
    auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::SocialService>();
    if (social == nullptr)
        return;
    Crosslane_Legacy::SocialDialogContent content;
    const std::array<Engine::String, kHelpers> helpers = Helpers(*m_current->gate);
    for (size_t rank = 0; rank < kHelpers; ++rank) {
        // Helpers already sent lives are left out, so with three helpers of whom the second was
        // served, the request names the first and third.
        if (AwaitsLives(*m_current->gate, rank))
            content.recipients.push_back(helpers[rank].CStr());
    }
    content.title = Engine::Localization::GetText("Send Lives").CStr();
    content.message = Engine::Localization::GetText("You could use some help, have a life!").CStr();
    // Coming back from the dialog is no reason to show the news.
    ProgressLogic::GetInstance().GetTutorialLogic().SetSkipNewsCheck(true);
    social->ShowGameRequest(content, {this, &GotGateHelpScreen::OnRequestDialogResult});
}

void GotGateHelpScreen::OnRequestDialogResult(bool _cancelled, const std::string& _result)
{
    // A cancelled dialog, or an answer without "request" in it, keeps the entry and the popup, so
    // OK can be pressed again.
    if (_cancelled || _result.find("request") == std::string::npos)
        return;
    m_current.reset();
    Hud::GetInstance().PopScreen();
}

} // namespace Kelvane::Fizzgrove
