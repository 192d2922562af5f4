#pragma once
#include "engine/Collections/Array.h"
#include "engine/Core/Vector.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class FireworkEffect;

// Fireworks bursting over the image placeholders of a dialog for as long as its screen
// is up: each one that ends is replaced in its own slot, in the same frame, by a new one
// of random size at the same place. The layer owns its effects.
class FireworkDialogLayer {
public:
    static constexpr int32_t kStartDelayStepMs = 500;

    FireworkDialogLayer() = default;
    virtual ~FireworkDialogLayer();
    FireworkDialogLayer(const FireworkDialogLayer&) = delete;
    FireworkDialogLayer& operator=(const FireworkDialogLayer&) = delete;

    // One firework per image child of the dialog, in child order, with that image's
    // texture, starting 0, 500, 1000 ms ... later; the images are hidden.
    void Start(Engine::Node* _dialog);
    // Deletes every firework; the layer forgets its dialog.
    void Clear();
    // Once per frame, with the frame time.
    void Update();
    // A firework of random size under the dialog: r = 0.0 to 0.9 gives 5 + 5r sparks,
    // 400 + 200r ms after the delay, speed 10 + 15r and scale 1 + r.
    FireworkEffect* CreateEffect(const Engine::Vec2* _position, uint32_t _textureId, int32_t _delayMs);

    const Engine::Array<FireworkEffect*>& GetEffects() const { return m_effects; }

private:
    Engine::Node* m_dialog = nullptr;
    Engine::Array<FireworkEffect*> m_effects;
};

} // namespace Kelvane::Fizzgrove
