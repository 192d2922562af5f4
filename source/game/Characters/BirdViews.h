#pragma once

#include "source/game/Characters/CharacterView.h"

#include <cstdint>
#include <span>

namespace Kelvane::Fizzgrove {

// One registration of a bird: its group (eAnimation value), the timeline asset id or the
// skeleton's animation index, and the voice group it plays (-1 for none).
struct BirdAnimation {
    int32_t group;
    uint32_t id;
    int32_t sound;
};

// What tells one bird view from another.
struct BirdDescription {
    int32_t characterNumber;
    Engine::Vec2 position;
    // Timeline layers hidden outside underwater levels.
    std::span<const char* const> accessories;
    // Null for none.
    const char* furywingSkin;
    std::span<const BirdAnimation> timeline;
    // Rows that take the place of the timeline's rows of their groups while the player has
    // unlocked a running Furywing event.
    std::span<const BirdAnimation> furywingTimeline;
    bool makesSpawner;
};

// A bird view made from its description: timeline animations with its accessory layers
// hidden outside underwater levels, or the skeleton the skeleton factory has for its class,
// its voice set and the title-character bubble spawner (none for the boss).
class BirdView : public CharacterView {
public:
    CharacterAnimationManager* CreateAnimationManager() override;
    void ApplyFurywingSkin() override;
    void SetUpAccessories(int32_t _background) override;
    void RegisterAnimations() override;
    BubbleSpawner* CreateBubbleSpawner() override;
    CharacterAudio* CreateCharacterAudio() override;

    const BirdDescription& GetDescription() const { return m_description; }

    // Makes the title-character spawner, which lives with the board's actors above the birds:
    // set by the actors' library as it starts.
    static BubbleSpawner* (*s_createSpawner)(Engine::Node* _parent);

protected:
    // The subclass's constructor ends with Init, so that its own class asks for the skeleton.
    BirdView(Engine::Node* _parent, const BirdDescription& _description);

private:
    const BirdDescription& m_description;
};

// True for the underwater level backgrounds 13, 45 and 46.
bool IsUnderwaterBackground(int32_t _background);

// The view of a character number (1-18), or null for another number.
CharacterView* CreateBirdView(int32_t _characterNumber, Engine::Node* _parent, int32_t _background);

#define KELVANE_BIRD_VIEW(_name) \
    class _name : public BirdView { \
        KELVANE_CLASS(_name, CharacterView) \
\
    public: \
        _name(Engine::Node* _parent, int32_t _background); \
    };

KELVANE_BIRD_VIEW(QuillaView)
KELVANE_BIRD_VIEW(TammelView)
KELVANE_BIRD_VIEW(OrchelView)
KELVANE_BIRD_VIEW(LindraView)
KELVANE_BIRD_VIEW(ZephraView)
KELVANE_BIRD_VIEW(KarroView)
KELVANE_BIRD_VIEW(GuestSkeenView)
KELVANE_BIRD_VIEW(FlitzView)
KELVANE_BIRD_VIEW(GuestYseldeView)
KELVANE_BIRD_VIEW(ThudoView)
KELVANE_BIRD_VIEW(PimoView)
KELVANE_BIRD_VIEW(OveliaView)
KELVANE_BIRD_VIEW(PeepletsView)
KELVANE_BIRD_VIEW(TuskarchView)
KELVANE_BIRD_VIEW(HalloweenKarroView)
KELVANE_BIRD_VIEW(SuperKarroView)
KELVANE_BIRD_VIEW(ChristmasKarroView)
KELVANE_BIRD_VIEW(DromundView)

#undef KELVANE_BIRD_VIEW

} // namespace Kelvane::Fizzgrove
