#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <string>

namespace Kelvane::Fizzgrove {

class Button;

// The popups that invite the player to the social network, shown by the map's special
// screens; each closes through the router, so its buttons and the back key take one road.

// An offer to connect: its sign-in button runs the HUD's connected action.
class FacebookScreen : public GUIScreen {
    KELVANE_CLASS(FacebookScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "facebook_connect.json";

    FacebookScreen();
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

private:
    void OnClicked(const Engine::String& _button);
    Button* m_SignIn = nullptr;
    Button* m_Close = nullptr;
};

// An invitation to like the game's page: every showing is counted in the profile, and the
// like is kept once given. The page's address is the setting KELVANE_SOCIAL_PAGE_URL;
// without it the like opens nothing.
class SendToFacebook : public GUIScreen {
    KELVANE_CLASS(SendToFacebook, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_go_to_facebook.json";

    SendToFacebook();
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

private:
    void OnClicked(const Engine::String& _button);
    Button* m_Okay = nullptr;
    Button* m_Back = nullptr;
};

// A thank-you for joining, with the guest birds' banner.
class JoinedTheFlockScreen : public GUIScreen {
    KELVANE_CLASS(JoinedTheFlockScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_joined_the_flock.json";
    static constexpr const char* kBannerFile = "other/wp/KarroFlitz_Banner.webp";

    JoinedTheFlockScreen();
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

private:
    void OnDone(const Engine::String& _button);
    Button* m_Done = nullptr;
};

// An offer to invite friends through the social network's game-request dialog; the popup
// stays open until its close button.
class InviteFriendsScreen : public GUIScreen {
    KELVANE_CLASS(InviteFriendsScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_invite_friends_pop_up.json";

    InviteFriendsScreen();
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

private:
    void OnClicked(const Engine::String& _button);
    void OnInviteResult(bool _cancelled, const std::string& _result);
    Button* m_Connect = nullptr;
    Button* m_Close = nullptr;
};

} // namespace Kelvane::Fizzgrove
