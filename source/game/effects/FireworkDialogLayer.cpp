/*
 * Puts a repeating firework in place of each image directly under a dialog. Start hides the images
 * and records their place and texture in the effects themselves; Update later reads both back from
 * a finished effect to build its successor. The dialog must stay alive while the layer runs, since
 * new effects are attached to it.
 */
#include "source/game/effects/FireworkDialogLayer.h"

#include "engine/Core/FrameClock.h"
#include "engine/Core/Random.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/effects/FireworkEffect.h"
#include "source/gui/Image.h"

namespace Kelvane::Fizzgrove {

FireworkDialogLayer::~FireworkDialogLayer()
{
    Clear();
}

void FireworkDialogLayer::Start(Engine::Node* _dialog)
{
    // Clear also resets the dialog pointer, so it has to run before the new one is stored.
    Clear();
    m_dialog = _dialog;
    int32_t delay = 0;
    for (Engine::Node* child = _dialog->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        // Each new effect adds its node to the child list being walked; that node is a plain Node,
        // not an Image, so it is not taken for a placeholder.
        if (!Engine::IsInstanceOf<Image>(child))
            continue;
        auto* image = static_cast<Image*>(child);
        const Engine::NodeTransform* transform = image->GetTransform();
        const Engine::Vec2 position = transform != nullptr
            ? Engine::Vec2(transform->GetPosition().x, transform->GetPosition().y)
            : Engine::Vec2(0.0f, 0.0f);
        image->SetVisible(false);
        m_effects.Add(CreateEffect(&position, image->GetDrawer()->GetTextureId(), delay));
        delay += kStartDelayStepMs;
    }
}

void FireworkDialogLayer::Clear()
{
    for (FireworkEffect* effect : m_effects)
        delete effect;
    m_effects.Clear();
    m_dialog = nullptr;
}

void FireworkDialogLayer::Update()
{
    const auto frameMs = uint32_t(Engine::GetFrameDelta());
    for (uint32_t i = 0; i < m_effects.GetCount(); ++i) {
        FireworkEffect* effect = m_effects[i];
        effect->Update(frameMs);
        if (effect->IsActive())
            continue;
        // Both values are read before the delete because the effect is their sole source here. The
        // successor goes into the same slot, so the index loop stays valid, and it gets its first
        // update next frame.
        const Engine::Vec2 position = effect->GetPosition();
        const uint32_t textureId = effect->GetTextureId();
        delete effect;
        m_effects[i] = CreateEffect(&position, textureId, 0);
    }
}

FireworkEffect* FireworkDialogLayer::CreateEffect(const Engine::Vec2* _position, uint32_t _textureId, int32_t _delayMs)
{
    // One roll drives all four sizes, so bigger fireworks are also longer and faster: r = 0.5
    // gives 7 sparks (2.5 is cut to 2), 500 ms, speed 17.5 and scale 1.5.
    const float r = float(Engine::CosmeticRandomRange(0, 10)) * 0.1f;
    return new FireworkEffect(m_dialog, *_position, _textureId, 5 + int32_t(5.0f * r), 400 + int32_t(200.0f * r),
                              _delayMs, 10.0f + 15.0f * r, 1.0f + r);
}

} // namespace Kelvane::Fizzgrove
