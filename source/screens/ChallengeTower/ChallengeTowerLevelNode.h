#pragma once
#include "source/gui/Widget.h"

#include <cstdint>

namespace Kelvane::Engine {
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

class Button;

// The button of one level on the challenge tower map: its picture by the level's game
// objective, locked or unlocked, the level number, the stars earned and the hard-mode overlay.
// Named by the level number, which its click passes. Locked from construction until Unlock; a
// tower reset rebuilds the map with new nodes.
class ChallengeTowerLevelNode : public Widget {
    KELVANE_CLASS(ChallengeTowerLevelNode, Widget)

public:
    static constexpr uint32_t kStarImageIds[3] = {1051383989, 1051383990, 1051383991};
    static constexpr uint32_t kHardOverlayId = 2425954504;
    static constexpr uint32_t kHighlightAnimationId = 264233386;
    static constexpr uint32_t kLabelFontId = 3113333865;
    static constexpr int32_t kKindCount = 6;

    // A kind outside 0-5 is logged and drawn with the pictures of kind 0.
    ChallengeTowerLevelNode(int32_t _level, int32_t _kind);

    // The pictures of kind _kind; false, with kind 0's, for an unknown kind.
    static bool GetImages(int32_t _kind, uint32_t& _unlocked, uint32_t& _locked);

    void Unlock();
    // 1-3 show that many stars, 0 none, any other count one.
    void SetStars(int32_t _count);
    // The overlay is made once and shown or hidden after.
    void SetHardMode(bool _on);
    // The current-level glow, behind the button, stars and number.
    void AddHighlight();
    bool Update() override { return true; }

    Button* GetButton() const { return m_button; }
    Engine::TextureDrawer* GetStars() const { return m_stars; }
    Engine::TextureDrawer* GetHardOverlay() const { return m_hardOverlay; }
    bool IsLocked() const { return m_isLocked; }
    int32_t GetLevel() const { return m_level; }

private:
    uint32_t m_unlockedImage = 0;
    uint32_t m_lockedImage = 0;
    Button* m_button = nullptr;
    Engine::TextureDrawer* m_stars = nullptr;
    Engine::TextureDrawer* m_hardOverlay = nullptr;
    int32_t m_level = 0;
    bool m_isLocked = true;
};

} // namespace Kelvane::Fizzgrove
