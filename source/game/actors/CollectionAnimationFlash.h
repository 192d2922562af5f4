#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/game/actors/CollectionAnimation.h"

namespace Kelvane::Fizzgrove {

// A collected item drawn as a picture, a timeline or a bubble on the flying node; its
// kind (the settings' type) gives the visual it starts with.
class CollectionAnimationFlash : public CollectionAnimation {
public:
    enum eVisual { kNoVisual, kSprite, kTimeline, kCrusherTimeline, kBubble, kTimelineOnce };
    struct KindVisual {
        eVisual visual = kNoVisual;
        uint32_t assetId = 0;
    };

    CollectionAnimationFlash(const CellConverter& _converter, Engine::Node* _parent,
                             const CollectionAnimationSettings& _settings);
    ~CollectionAnimationFlash() override;

    // The visual an item of kind _type starts with; none outside 1 to 39.
    static KindVisual GetKindVisual(int32_t _type);

    // Replaces the visual: a timeline of that id (looping) or a picture.
    void SetVisual(uint32_t _assetId, bool _timeline) override;
    void SetBubble(const BubbleBase::BubbleType& _type) override;
    // _node, moved from wherever it hangs, becomes the visual at the item's centre.
    void TakeVisual(Engine::Node* _node);
    void UpdateVisual(const Engine::Vec2& _position, const Engine::Quaternion& _rotation, float _scale,
                      float _alpha) override;
    Engine::Node* GetVisual() const { return m_visual.Get(); }

private:
    void SetVisualNode(Engine::Node* _visual);

    Engine::SharedPtr<Engine::Node> m_visual;
};

} // namespace Kelvane::Fizzgrove
