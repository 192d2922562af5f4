#pragma once
#include "source/gui/GUIScreen.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class TextureDrawerImageDelayed;
}

namespace Kelvane::Fizzgrove {

class Button;
class LeaderboardScreenImage;
class Dialog;
class GateProgress;
class ProgressLogic;
class TextLabel;
class Widget;
struct MapGate;

// The popup of an area's closed gate: how long it stays shut, the gold that opens it
// at once, the friends who helped, and, once any of these opens it, the button that
// does. Opening unlocks the first level behind the gate and announces the new area.
class GateScreen : public GUIScreen {
    KELVANE_CLASS(GateScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_gate_popup.json";
    static constexpr int32_t kGoldSpentSound = 163;
    static constexpr uint32_t kGoldPulseMs = 1000;

    GateScreen();
    ~GateScreen() override;

    // The gate to show; without one the gate of the player's area shows.
    void SetGate(std::shared_ptr<MapGate> _gate);
    const std::shared_ptr<MapGate>& GetGate() const { return m_gate; }
    bool IsUnlockable() const { return m_unlockable; }
    // The slot asks for the picture of the friend who helped there.
    bool HasFriendPicture(size_t _slot) const { return m_friendPictures[_slot].drawer != nullptr; }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    // Closes every popup: the map shows again.
    void OnBack(const Engine::String& _source) override;

    // The gold button: pays the price when the player has it (once per gate), else
    // opens the gold shop; a gate that may open then opens.
    void BuyWithGold(const Engine::String& _source);
    // Opens the gate, unlocks its next level and announces the new area.
    void ConfirmUnlock(const Engine::String& _source);
    void AskFriends(const Engine::String& _source);

    // Two decimal digits; above 99 the tens run on ("123" for 123).
    static Engine::String TwoDigits(uint32_t _value);

private:
    void Bind();
    void Unbind();
    void ShowTimes(uint32_t _now);
    void ShowConfirm();

    std::shared_ptr<MapGate> m_gate;
    GateProgress* m_gateProgress = nullptr;
    ProgressLogic* m_progressLogic = nullptr;
    Button* m_closeButton = nullptr;
    Button* m_unlockConfirm = nullptr;
    Button* m_goldButton = nullptr;
    Button* m_askFriendsButton = nullptr;
    Dialog* m_confirmDialog = nullptr;
    Dialog* m_goldDialog = nullptr;
    Dialog* m_askFriendsDialog = nullptr;
    TextLabel* m_goldLabel = nullptr;
    std::array<TextLabel*, 3> m_timeLabels{};
    std::array<Engine::Node*, 2> m_colons{};
    // The pictures of the friends who helped, over the slots' placeholders.
    struct FriendPicture {
        std::unique_ptr<LeaderboardScreenImage> image;
        Engine::TextureDrawerImageDelayed* drawer = nullptr;
    };
    std::array<FriendPicture, 3> m_friendPictures;

    void ShowFriendPicture(FriendPicture& _picture, Widget& _placeholder, const Engine::String& _socialId);
    // Before the layout's nodes go: the downloads stop filling their drawers.
    void ReleaseFriendPictures();
    bool m_unlockable = false;
};

} // namespace Kelvane::Fizzgrove
