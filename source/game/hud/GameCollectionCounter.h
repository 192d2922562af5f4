#pragma once
#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class Dialog;
class TextLabel;

// How many event collectibles the player gathered in this level, shown on the
// HUD during "Collection_Mini" and "Wanted_Pigs" events: a background, the
// collectible's picture and the count. The layout node is the HUD's.
class GameCollectionCounter {
public:
    static constexpr uint32_t kWantedPigsCollectible = 0xFD1C6220;

    // Starts hidden at 0.
    explicit GameCollectionCounter(Engine::Node* _layout);
    virtual ~GameCollectionCounter() = default;
    GameCollectionCounter(const GameCollectionCounter&) = delete;
    GameCollectionCounter& operator=(const GameCollectionCounter&) = delete;

    // Shown, it takes the running event's pictures; with no such event the layout's stay.
    void SetVisible(bool _visible);
    void SetCount(int32_t _count);
    void Reset();

    TextLabel* GetLabel() const { return m_text; }
    Engine::Node* GetNode() const { return m_layout; }
    // Whether a level shows the counter: never an endless level; a collection event's once the
    // player has reached its unlock level on the current map (_levelReached); a wanted-pigs event's.
    static bool IsShownForLevel(bool _endlessLevel, uint32_t _levelReached);

private:
    Engine::Node* m_layout;
    Dialog* m_dialog;
    TextLabel* m_text = nullptr;
};

} // namespace Kelvane::Fizzgrove
