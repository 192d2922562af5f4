#include "source/game/hud/SignInPopup.h"

#include "crosslane/ServiceManager.h"
#include "engine/Core/Quaternion.h"
#include "engine/IO/FileUtils.h"
#include "engine/Scenegraph/Window.h"
#include "source/Questbook/ChapterData.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapDLCRequestor.h"
#include "source/maphud/Hud.h"
#include "source/state/LocalDataStore.h"
#include "source/state/SignInFlow.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SignInPopup);

namespace {

constexpr float kFullTurn = 6.2831855f;
constexpr int32_t kErrorFromSignInPopup = 2;
// States from this one on belong to a sign-in still under way.
constexpr int32_t kFirstRunningState = 18;

// The profile's save file is there but could not be read. A new profile saved since (before the
// sign-in, or by its first cloud round) has a file that reads back: that one is not unreadable.
bool IsProfileUnreadable(const TQNPlayer& _profile)
{
    if (_profile.GetLoadState() == TQNPlayer::kLoaded)
        return false;
    const std::string file = _profile.GetSaveFileName().CStr();
    if (!Engine::FileUtils::FileExists(file) && !Engine::FileUtils::FileExists(file + ".bak"))
        return false;
    return !_profile.SaveFileReadsBack();
}

bool IsTitleShown()
{
    const std::vector<Engine::String> shown = Hud::GetInstance().GetShownNames();
    return std::find(shown.begin(), shown.end(), Engine::String("SignInScreen")) != shown.end();
}

} // namespace

void SignInPopup::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
    m_Icon = main != nullptr ? main->FindWidget("SpinnerIcon") : nullptr;
    m_SignInFlow = SignInFlow::Find();
}

void SignInPopup::OnLayoutUnloaded()
{
    if (m_SignInFlow != nullptr)
        m_SignInFlow->onStateChanged.Disconnect({this, &SignInPopup::OnSignInFlowState});
    m_SignInFlow = nullptr;
    m_Icon = nullptr;
    m_StartDelay = -1;
}

void SignInPopup::OnTransitionInDone()
{
    GUIScreen::OnTransitionInDone();
    // A fresh sign-in: the current one is left, and the game session with it.
    Hud::SignOut();
    Hud::GetInstance().Disable();
    SignInFlow::SetInGame(false);
    m_StartDelay = kStartDelayMs;
}

void SignInPopup::UpdateScreen(uint32_t _frameTime)
{
    m_Angle += float(_frameTime) * kTurnRate;
    if (m_Angle > kFullTurn)
        m_Angle = 0.0f;
    if (m_Icon != nullptr)
        m_Icon->SetRotation(Engine::Quaternion(Engine::Vec3(0.0f, 0.0f, -1.0f), m_Angle));

    if (m_StartDelay < 0)
        return;
    m_StartDelay -= int32_t(_frameTime);
    if (m_StartDelay >= 0)
        return;
    m_StartDelay = -1;
    if (m_SignInFlow != nullptr) {
        // Heard from here on: the sign-out before the login is not its answer.
        m_SignInFlow->onStateChanged.Connect({this, &SignInPopup::OnSignInFlowState});
        m_SignInFlow->StartTimer(kLoginTimeoutMs);
        m_SignInFlow->SignIn();
    }
}

void SignInPopup::OnSignInFlowState(int32_t _state)
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    TQNPlayer* profile = progress.HasPlayer() ? progress.GetPlayer() : nullptr;
    if (_state >= kFirstRunningState)
        return;
    if (m_SignInFlow != nullptr)
        m_SignInFlow->StopTimer();
    Hud& hud = Hud::GetInstance();
    if (_state == SignInFlow::eSignIn_Complete) {
        AfterSignIn(profile);
        return;
    }
    // The popups set aside for the sign-in (a level's summary) stay set aside for the error's OK.
    if (auto* error = dynamic_cast<ISignInErrorKind*>(hud.ShowScreenByClassName("SignInErrorScreen", 2)))
        error->SetKind(kErrorFromSignInPopup);
}

void SignInPopup::AfterSignIn(TQNPlayer* _profile)
{
    if (Engine::Window::s_instance != nullptr)
        Engine::Window::s_instance->SetInputEnabled(true);
    Hud& hud = Hud::GetInstance();
    if (_profile != nullptr && IsProfileUnreadable(*_profile)) {
        LocalDataStore::GetInstance().SetWasSignedInToSocial(false);
        hud.ShowScreenByClassName("ForceUpdateScreen");
        return;
    }
    auto* requestor = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<MapDLCRequestor>();
    if (requestor != nullptr && requestor->HasMissingAreaPacks()) {
        // The title screen fetches the content and goes on to the map by itself.
        if (auto* title = dynamic_cast<ISignInEntry*>(hud.ShowScreenByClassName("SignInScreen")))
            title->SetStartPlay();
    } else if (IsTitleShown()) {
        hud.PopScreen();
    } else {
        // A session starts on the map: its start-of-session popups (the reminders now that the
        // player is signed in) are offered again.
        hud.SetStartupFlag(true);
        hud.StartGameSession();
    }
    if (const std::shared_ptr<Questbook::ChapterData> chapters = Questbook::ChapterData::GetInstance())
        chapters->RefreshCompletedCount();
}

} // namespace Kelvane::Fizzgrove
