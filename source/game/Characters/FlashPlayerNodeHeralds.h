#pragma once

#include "engine/Core/Vector.h"
#include "source/game/Characters/ContentFlashPlayerNode.h"
#include "source/game/levelfile/BubbleBase.h"

namespace Kelvane::Engine {
class TextureDrawer;
}

namespace Kelvane::Fizzgrove {

// An intro animation whose layer of the given name shows a texture (checked on every
// layer, with or without a picture, while the texture id is not 0).
class FlashPlayerNodeGameIntro : public ContentFlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeGameIntro, Engine::Node)

public:
    // _layerName is compared as given with the lower-cased layer names.
    FlashPlayerNodeGameIntro(Engine::FlashAnimationData* _data, uint32_t _textureId, const Engine::String& _layerName,
                             IAnimationListener* _listener);

protected:
    bool FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode) override;
    bool OffersEveryLayer() const override { return m_textureId != 0; }

private:
    uint32_t m_textureId;
    Engine::String m_layerName;
};

// A scroll opening with its "reward" layer drawn empty.
class FlashPlayerNodeScrollOpenAnim : public ContentFlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeScrollOpenAnim, Engine::Node)

public:
    FlashPlayerNodeScrollOpenAnim(Engine::FlashAnimationData* _data, int32_t _playMode);

protected:
    bool FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode) override;
};

// The streak announcement (timeline 1983131129): its "streak_temptext" layer shows a text
// texture, with a badge beside it when one is given.
class FlashPlayerNodeStreak : public ContentFlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeStreak, Engine::Node)

public:
    static constexpr uint32_t kAssetId = 1983131129;

    // _value is kept for the creator. Draws nothing when the timeline is not loaded.
    FlashPlayerNodeStreak(uint32_t _textTexture, uint32_t _badgeTexture, int32_t _value, IAnimationListener* _listener);

    int32_t GetValue() const { return m_value; }
    // The text texture's region size, once its layer has loaded.
    const Engine::Vec2& GetTextSize() const { return m_textSize; }

protected:
    bool FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode) override;

private:
    int32_t m_value;
    uint32_t m_textTexture;
    uint32_t m_badgeTexture;
    Engine::Vec2 m_textSize;
};

// The time-left announcement: "1_graphic" shows two digit textures side by side,
// "bubbleleft_graphic" and "bubblesleft_graphic" a label texture.
class FlashPlayerNodeTimeLeft : public ContentFlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeTimeLeft, Engine::Node)

public:
    // The digits' centres are this far from the layer's centre, one on each side.
    static constexpr float kDigitOffset = 73.0f;

    FlashPlayerNodeTimeLeft(Engine::FlashAnimationData* _data, uint32_t _firstDigit, uint32_t _secondDigit,
                            uint32_t _label, int32_t _playMode, IAnimationListener* _listener);

protected:
    bool FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode) override;

private:
    uint32_t m_firstDigit;
    uint32_t m_secondDigit;
    uint32_t m_label;
};

// Any timeline by asset id, once or looping, every layer drawn.
class FlashPlayerNodeAnimation : public ContentFlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeAnimation, Engine::Node)

public:
    // Draws nothing when the timeline is not loaded.
    FlashPlayerNodeAnimation(uint32_t _assetId, bool _loop, IAnimationListener* _listener);

    uint32_t GetAssetId() const { return m_assetId; }

protected:
    bool FillOwnLayer(const Engine::String&, Engine::Node*) override { return false; }

private:
    uint32_t m_assetId;
};

// The bird's power presented when its meter is used: the bird's power
// animation played once, carrying the power bubble it brings.
class FlashPlayerNodeRewardBubbleHerald : public ContentFlashPlayerNode {
    KELVANE_CLASS(FlashPlayerNodeRewardBubbleHerald, Engine::Node)

public:
    FlashPlayerNodeRewardBubbleHerald(const BubbleBase::BubbleType& _reward, int32_t _characterId,
                                      IAnimationListener* _listener);

    // The power animation of birds 1 to 18; 0 for any other.
    static uint32_t GetPowerAnimationId(int32_t _characterId);
    const BubbleBase::BubbleType& GetReward() const { return m_reward; }
    int32_t GetCharacterId() const { return m_characterId; }

protected:
    bool FillOwnLayer(const Engine::String&, Engine::Node*) override { return false; }

private:
    BubbleBase::BubbleType m_reward;
    int32_t m_characterId;
};

} // namespace Kelvane::Fizzgrove
