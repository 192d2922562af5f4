/*
 * Plays short announcement and presentation animations, some of which replace named layers with
 * textures chosen at run time. Constructors store what their FillOwnLayer reads in the initialiser
 * list and call Begin last, because layers are filled as the player loads. A fill that returns
 * true stands in for the layer's picture, while false keeps it. Some nodes pass the base one play
 * mode and start the player in another.
 */
#include "source/game/Characters/FlashPlayerNodeHeralds.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Timeline/FlashPlayer.h"

#include <iterator>

namespace Kelvane::Fizzgrove {

namespace {

// Reference scales of the sprite helper: the unscaled animation packs and the scaled packs.
constexpr float kAnimationScale = 2.0f;
constexpr float kPackScale = 4.0f;
const Engine::Vec2 kBadgeOffset(50.0f, 60.0f);

Engine::TextureDrawer* MakeDrawer(uint32_t _texture, float _scale)
{
    return Engine::TextureDrawer::Create(_texture, _scale, 0, -1, false);
}

} // namespace

FlashPlayerNodeGameIntro::FlashPlayerNodeGameIntro(Engine::FlashAnimationData* _data, uint32_t _textureId,
                                                   const Engine::String& _layerName, IAnimationListener* _listener)
    : ContentFlashPlayerNode(Engine::kFlashOnceLoopingLayers, _listener), m_textureId(_textureId),
      m_layerName(_layerName)
{
    // OffersEveryLayer and FillOwnLayer both read m_textureId, so it has to be set before this
    // call.
    Begin(_data, Engine::kFlashOnceLoopingLayers);
}

bool FlashPlayerNodeGameIntro::FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode)
{
    // Without a texture every layer keeps its own graphic, the named one too.
    if (m_textureId == 0 || _lowerName != m_layerName)
        return false;
    _layerNode->AddChildFirst(MakeDrawer(m_textureId, kAnimationScale));
    return true;
}

FlashPlayerNodeScrollOpenAnim::FlashPlayerNodeScrollOpenAnim(Engine::FlashAnimationData* _data, int32_t _playMode)
    : ContentFlashPlayerNode(Engine::kFlashLoop, nullptr)
{
    Begin(_data, _playMode);
}

bool FlashPlayerNodeScrollOpenAnim::FillOwnLayer(const Engine::String& _lowerName, Engine::Node* /*_layerNode*/)
{
    // True with nothing added leaves the layer's node empty, which is what hides the picture.
    return _lowerName == "reward";
}

FlashPlayerNodeStreak::FlashPlayerNodeStreak(uint32_t _textTexture, uint32_t _badgeTexture, int32_t _value,
                                             IAnimationListener* _listener)
    : ContentFlashPlayerNode(Engine::kFlashFirstFrame, _listener), m_value(_value), m_textTexture(_textTexture),
      m_badgeTexture(_badgeTexture)
{
    // Without a timeline Begin does nothing, so no layer is filled and GetTextSize keeps its
    // initial value.
    Begin(FindTimeline(kAssetId, "FlashPlayerNodeStreak"), Engine::kFlashOnce);
}

bool FlashPlayerNodeStreak::FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode)
{
    if (_lowerName != "streak_temptext")
        return false;
    Engine::TextureDrawer* text = MakeDrawer(m_textTexture, kPackScale);
    // The size is the region's own, without the drawer's scale or the badge; a drawer without a
    // region leaves it unchanged.
    if (const Engine::TextureRegion* region = text->GetRegion())
        m_textSize = Engine::Vec2(float(region->m_width), float(region->m_height));
    if (m_badgeTexture != 0) {
        Engine::TextureDrawer* badge = MakeDrawer(m_badgeTexture, kPackScale);
        badge->SetPosition(kBadgeOffset);
        // The badge hangs on the text drawer, so its offset of (50, 60) counts from the text and
        // it follows the text when that moves.
        text->AddChild(badge);
    }
    _layerNode->AddChildFirst(text);
    return true;
}

FlashPlayerNodeTimeLeft::FlashPlayerNodeTimeLeft(Engine::FlashAnimationData* _data, uint32_t _firstDigit,
                                                 uint32_t _secondDigit, uint32_t _label, int32_t _playMode,
                                                 IAnimationListener* _listener)
    : ContentFlashPlayerNode(_playMode, _listener), m_firstDigit(_firstDigit), m_secondDigit(_secondDigit),
      m_label(_label)
{
    Begin(_data, _playMode);
}

bool FlashPlayerNodeTimeLeft::FillOwnLayer(const Engine::String& _lowerName, Engine::Node* _layerNode)
{
    if (_lowerName == "1_graphic") {
        auto* digits = new Engine::Node();
        Engine::TextureDrawer* first = MakeDrawer(m_firstDigit, kPackScale);
        // With an offset of 73 the digits sit at x = -73 and x = 73, 146 apart, under one parent
        // node that holds the pair together.
        first->SetPosition(Engine::Vec2(-kDigitOffset, 0.0f));
        Engine::TextureDrawer* second = MakeDrawer(m_secondDigit, kPackScale);
        second->SetPosition(Engine::Vec2(kDigitOffset, 0.0f));
        digits->AddChild(first);
        digits->AddChild(second);
        _layerNode->AddChildFirst(digits);
        return true;
    }
    // Either spelling of the layer name gets the label, which uses reference scale 2 where the
    // digits use 4.
    if (_lowerName == "bubbleleft_graphic" || _lowerName == "bubblesleft_graphic") {
        _layerNode->AddChildFirst(MakeDrawer(m_label, kAnimationScale));
        return true;
    }
    return false;
}

FlashPlayerNodeAnimation::FlashPlayerNodeAnimation(uint32_t _assetId, bool _loop, IAnimationListener* _listener)
    : ContentFlashPlayerNode(Engine::kFlashFirstFrame, _listener), m_assetId(_assetId)
{
    // The loop flag picks only the mode the player starts in; the base is given the first-frame
    // mode either way.
    Begin(FindTimeline(_assetId, "FlashPlayerNodeAnimation"), _loop ? Engine::kFlashLoop : Engine::kFlashOnce);
}

namespace {

// Indexed by bird id minus 1, so the order must not change and a further bird's entry goes at the
// end.
constexpr uint32_t kPowerAnimations[] = {0x843AFE27, 0xCB9DE5FF, 0x85BC2E1C, 0x8F632EF3, 0x11A3F8CF, 0xA7BB6360,
                                         0x6FA88C83, 0xDFDCC906, 0xB8E44975, 0x777C7D47, 0xFEAA42EC, 0x954BFFFD,
                                         0x0B188273, 0x67E73682, 0xEAB53057, 0xA4DB778F, 0x06B499F6, 0xA8E180DA};

} // namespace

FlashPlayerNodeRewardBubbleHerald::FlashPlayerNodeRewardBubbleHerald(const BubbleBase::BubbleType& _reward,
                                                                     int32_t _characterId,
                                                                     IAnimationListener* _listener)
    : ContentFlashPlayerNode(Engine::kFlashFirstFrame, _listener), m_reward(_reward), m_characterId(_characterId)
{
    Begin(FindTimeline(GetPowerAnimationId(_characterId), "FlashPlayerNodeRewardBubbleHerald"), Engine::kFlashOnce);
}

uint32_t FlashPlayerNodeRewardBubbleHerald::GetPowerAnimationId(int32_t _characterId)
{
    // Id 1 reads entry 0 and id 18 reads entry 17, while 0, 19 and negative ids give 0 without
    // reading the table. The bound follows the table's length.
    return _characterId >= 1 && _characterId <= int32_t(std::size(kPowerAnimations))
               ? kPowerAnimations[_characterId - 1]
               : 0;
}

} // namespace Kelvane::Fizzgrove
