#pragma once
#include <cstdint>
#include <vector>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class CharacterFlashPlayerNode;
class Dialog;
class Widget;

// What the guest-bird screens share: the row of up to ten progress stars (one per token
// of the period), the reward markers bobbing above the stars their slots need, and the
// bird itself as two animations that take turns.
namespace GuestBirdProgress {

constexpr uint32_t kMaxStars = 10;
constexpr uint32_t kMaxMarkers = 5;

struct RewardMarker {
    Widget* widget = nullptr;
    float baseY = 0.0f;
};

// "progressStar1" to "progressStar10" of _main, each hidden when fewer tokens are
// collected; the stars found, in order.
std::vector<Widget*> SetUpProgressStars(Dialog& _main, uint32_t _collected);
// "reward1" to "reward5" of _main (or the widgets of _markers on later showings): a drawn
// slot shows its tick once reached, else its counter and value, above the star of its
// requirement; the others are hidden. A slot whose requirement is outside 1 to 10 has no
// star to stand over and is hidden, logged. _markers is filled on the first showing.
void SetUpRewardMarkers(Dialog& _main, int32_t _awardReached, std::vector<RewardMarker>& _markers);
// Marker i at its base y plus 5 times a sine of the elapsed time, 60 degrees after marker i - 1.
void BobRewardMarkers(const std::vector<RewardMarker>& _markers, uint32_t _elapsedMs);

// The bird's two animations at a hidden placeholder: the first (a win or a loss) waits
// hidden while the idle one plays once, then they take turns, each played once. Without
// either animation loaded there is no bird (logged) and the screen goes on without it.
class BirdAnimations {
public:
    // Replaces any earlier pair. _first and _idle are timeline asset ids.
    void SetUp(Widget& _placeholder, uint32_t _first, uint32_t _idle, float _scale);
    // The turn passes when the playing one has ended.
    void Update();
    // Takes the nodes out of the layout.
    void Clear();
    CharacterFlashPlayerNode* GetFirst() const { return m_first; }
    CharacterFlashPlayerNode* GetIdle() const { return m_idle; }

private:
    CharacterFlashPlayerNode* m_first = nullptr;
    CharacterFlashPlayerNode* m_idle = nullptr;
};

// The bird animation _animationId in _placeholder's place (hidden), scaled by _scale and
// playing in _playMode; null, logged, when the animation is not loaded.
CharacterFlashPlayerNode* AddGuestBirdAnimation(Widget& _placeholder, uint32_t _animationId, float _scale,
                                                int32_t _playMode);

} // namespace GuestBirdProgress

} // namespace Kelvane::Fizzgrove
