#pragma once
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {

class Button;
class Scene;
class TextLabel;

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

// The widgets FacebookInformationScreen uses, found in the root's "content" dialog.
struct FacebookInformationScreenLayout {
    Scene* root = nullptr;
    Button* connect = nullptr;
    Button* back = nullptr;
};

// The information screen's view over its widgets; its layout shows everything it says.
class FacebookInformationScreenView {
public:
    virtual ~FacebookInformationScreenView() = default;
    virtual void Setup(FacebookInformationScreenLayout* _layout) { m_Layout = _layout; }
    virtual void Update(uint32_t /*_frameTime*/) {}

private:
    FacebookInformationScreenLayout* m_Layout = nullptr;
};

// What a social sign-in brings, shown before it: connect saves the game and opens the
// sign-in popup; back declines, and a network session already open is logged out.
class FacebookInformationScreen : public GUIScreen {
    KELVANE_CLASS(FacebookInformationScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_facebook_information.json";
    enum eResult : int32_t { eResult_None = 0, eResult_Declined = 1, eResult_Accepted = 2 };

    FacebookInformationScreen();
    ~FacebookInformationScreen() override;
    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnBack(const Engine::String& _source) override;
    // The answer given since the last call; each answer is read once.
    int32_t GetResult();
    void OnAccept();
    void OnBackPressed();
    Button* GetConnectButton() const { return m_Layout ? m_Layout->connect : nullptr; }
    Button* GetBackButton() const { return m_Layout ? m_Layout->back : nullptr; }

private:
    void OnClicked(const Engine::String& _button);
    int32_t m_Result = eResult_None;
    std::unique_ptr<FacebookInformationScreenLayout> m_Layout;
    std::unique_ptr<FacebookInformationScreenView> m_View;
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
    // What became of the invitation, in place of the offer's words.
    void ShowOutcome(const char* _text);
    Button* m_Connect = nullptr;
    Button* m_Close = nullptr;
    TextLabel* m_Body = nullptr;
};

} // namespace Kelvane::Fizzgrove
