#pragma once
#include "engine/Core/SharedPtr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Engine {
class SpineGroup;
class SpineObject;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class FireworkEffect;
class Widget;

// The celebration of an ended endless week: the character cheering in a loop where the
// end picture stood, and fireworks over the screen, a new one started whenever fewer than
// two are going. It lives with the complete screen's layout and takes its character out of
// the layout when it goes.
class EndOfTourCelebration {
public:
    static constexpr uint32_t kFireworkTexture = 0x0FFB323A;
    static constexpr size_t kFireworksKept = 2;
    static constexpr const char* kCharacter = "Dromund/Dromund";
    static constexpr int32_t kCharacterAnimation = 18;
    static constexpr float kCharacterScale = 0.65f;

    // _picture: the end picture, hidden and stood in for; _fireworksLayer: where the
    // fireworks go. Either may be null, leaving its half out.
    EndOfTourCelebration(Widget* _picture, Widget* _fireworksLayer);
    ~EndOfTourCelebration();
    EndOfTourCelebration(const EndOfTourCelebration&) = delete;
    EndOfTourCelebration& operator=(const EndOfTourCelebration&) = delete;

    // Advances the fireworks, drops the finished ones and tops them up.
    void Update(uint32_t _frameTime);
    size_t GetFireworkCount() const { return m_fireworks.size(); }
    // Null when the character's skeleton did not load.
    Engine::SpineObject* GetCharacter() const { return m_character; }
    Engine::SpineGroup* GetCharacterGroup() const { return m_group.Get(); }

private:
    void AddCharacter(Widget& _picture);
    void StartFirework();

    Widget* m_fireworksLayer = nullptr;
    Engine::SharedPtr<Engine::SpineGroup> m_group;
    Engine::SpineObject* m_character = nullptr;
    std::vector<std::unique_ptr<FireworkEffect>> m_fireworks;
};

} // namespace Kelvane::Fizzgrove
