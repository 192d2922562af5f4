/*
 * Puts the background picture and two mirrored side frames on the layers it is given, and animates
 * them. SetBackground or SetBackgroundImage fills the background node and then rebuilds the
 * frames; from there Update tints the picture with the running fade and, for one background
 * number, keeps a list of bubbles going. The picture doubles as the node the bubbles are created
 * with, so none are released before a background is set. CreateWholeScreenEffect is independent of
 * this state and only builds a particle set.
 */
#include "source/game/hud/LevelView.h"

#include "engine/Core/Random.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Node.h"
#include "source/common/ArtScale.h"
#include "source/game/base/GameHelper.h"
#include "source/game/actors/UnderWaterBubble.h"
#include "source/gui/LayoutMargins.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/gui/ImageFileIcon.h"


namespace Kelvane::Fizzgrove {

namespace {

const Engine::Vec2 kBackgroundCentre(320.0f, 480.0f);
// Measured from the picture's own centre: 1000 x 1010 units. Placed at (320, 480) it spans x -180
// to 820 and y -25 to 985, past every edge of a 640 x 960 screen.
const Engine::Rect kBackgroundImageRect{-500.0f, -505.0f, 500.0f, 505.0f};

} // namespace

LevelView::LevelView(Engine::Node* _backgroundLayer, Engine::Node* _frameLayer, const Engine::Vec2& _size)
    : m_background(new Engine::Node()), m_sideFrames(new Engine::Node()), m_size(_size)
{
    _backgroundLayer->AddChild(m_background.Get());
    _frameLayer->AddChild(m_sideFrames.Get());
}

// The layers keep the view's two nodes; the rising bubbles take theirs away.
LevelView::~LevelView() = default;

void LevelView::SetBackground(int32_t _number)
{
    // Besides choosing the texture, the number is compared with kUnderwater in Update to decide
    // whether bubbles rise.
    m_backgroundNumber = _number;
    m_backgroundDrawer = Engine::SharedPtr<Engine::TextureDrawer>(Engine::TextureDrawer::Create(
        GameHelper::GetBackgroundTextureId(_number), kArtScale, 0, -1, false));
    m_backgroundDrawer->SetPosition(kBackgroundCentre);
    m_background->AddChild(m_backgroundDrawer.Get());
    AddSideFrames();
}

// Leaves the background number alone, so a view that is only ever given a file keeps 0 and has no
// bubbles.
void LevelView::SetBackgroundImage(const Engine::String& _fileName)
{
    m_backgroundImage = Engine::SharedPtr<ImageFileIcon>(new ImageFileIcon());
    m_backgroundImage->SetExtents(kBackgroundImageRect);
    m_backgroundImage->SetFile(_fileName, false, 0);
    m_backgroundImage->SetPosition(kBackgroundCentre);
    m_background->AddChild(m_backgroundImage.Get());
    AddSideFrames();
}

void LevelView::AddSideFrames()
{
    // Both setters end here, so the old pair has to go or frames would pile up with each new
    // background.
    m_sideFrames->RemoveAllChildren();
    // The frames are built either way and merely hidden when there is no side margin, so GetFrame
    // has drawers to return once a background is set.
    const bool shown = LayoutMargins(1040.0f).x > 0.0f;
    for (int32_t side = 0; side < 2; ++side) {
        m_frames[side] = Engine::SharedPtr<Engine::TextureDrawer>(
            Engine::TextureDrawer::Create(kSideFrame, kArtScale, 0, -1, false));
        Engine::TextureDrawer& frame = *m_frames[side];
        // Each frame is centred half its width outside the view. With a width of 100 and a view of
        // 640 x 960, the left one sits at x -50, covering -100 to 0, and the right one at 690,
        // covering 640 to 740.
        const float width = frame.GetRect().maxX - frame.GetRect().minX;
        frame.SetDrawSize(Engine::Vec2(width, m_size.y));
        if (side == 0) {
            frame.SetPosition(Engine::Vec2(-width / 2.0f, m_size.y / 2.0f));
        } else {
            frame.SetPosition(Engine::Vec2(m_size.x + width / 2.0f, m_size.y / 2.0f));
            // Mirrored, so one texture serves both sides and the same edge of the art faces the
            // view.
            frame.SetScale(Engine::Vec3(-1.0f, 1.0f, 1.0f));
        }
        frame.SetVisible(shown);
        m_sideFrames->AddChild(&frame);
    }
}

// The numbered picture wins over the one from a file; null until either is set.
Engine::Node* LevelView::GetBackgroundPicture() const
{
    if (m_backgroundDrawer)
        return m_backgroundDrawer.Get();
    return m_backgroundImage.Get();
}

void LevelView::StartColourFade(const Engine::Colour& _colour, int32_t _durationMs)
{
    m_fade.Start(_colour, _durationMs);
}

void LevelView::Update(uint32_t _dtMs)
{
    if (m_fade.Advance(_dtMs)) {
        if (m_backgroundDrawer)
            m_backgroundDrawer->SetColour(m_fade.current);
        else if (m_backgroundImage)
            m_backgroundImage->SetColour(m_fade.current);
    }
    if (m_backgroundNumber != kUnderwater || GetBackgroundPicture() == nullptr)
        return;
    for (const auto& bubble : m_risingBubbles)
        bubble->Update(_dtMs);
    // Runs after the updates, so a bubble that ends in this frame is dropped in this frame.
    std::erase_if(m_risingBubbles, [](const std::unique_ptr<UnderWaterBubble>& _bubble) { return !_bubble->IsAlive(); });
    // Starts at 1000, so the first bubble comes after a second of updates. The wait is set afresh
    // each time and overshoot is not carried over: a single 5000 ms frame still releases one
    // bubble.
    m_bubbleTimer -= int32_t(_dtMs);
    if (m_bubbleTimer > 0)
        return;
    ReleaseRisingBubble();
    m_bubbleTimer = Engine::CosmeticRandomRange(1000, 3000);
}

void LevelView::ReleaseRisingBubble()
{
    // Each draw has its own statement because C++ leaves the evaluation order of call arguments
    // open. With l = 3 and m = 2 the scales are 0.8 and 1.0; rx and ry give x -280 to -170 and y
    // 200 to 250, and the life is 1000 to 3000 ms.
    const int32_t l = Engine::CosmeticRandomRange(0, 5);
    const int32_t m = Engine::CosmeticRandomRange(0, 5);
    const int32_t life = Engine::CosmeticRandomRange(0, 2000);
    const int32_t rx = Engine::CosmeticRandomRange(0, 110);
    const int32_t ry = Engine::CosmeticRandomRange(0, 50);
    const float maxScale = 0.5f + 0.1f * float(l);
    m_risingBubbles.push_back(std::make_unique<UnderWaterBubble>(
        GetBackgroundPicture(), Engine::Vec2(float(rx - 280), float(ry + 200)), uint32_t(life + 1000), maxScale,
        maxScale + 0.1f * float(m)));
}

Engine::ParticleEffectSet* LevelView::CreateWholeScreenEffect(const ParticleEffectLibrary* _library,
                                                              const Engine::Vec2& /*_size*/, uint32_t _textureId,
                                                              const Engine::Vec2& _lineStart,
                                                              const Engine::Vec2& _lineEnd,
                                                              const Engine::Vec2& _velocityFactor, float /*_value*/)
{
    // A copy, so the changes below leave the library's description untouched. The library pointer
    // must not be null.
    Engine::ParticleEffectDesc desc = _library->GetDesc(ParticleEffectLibrary::eWholeScreen);
    // The set points up the screen: across it is perpendicular, along it parallel.
    desc.minDistanceFromSourcePerp = _lineStart.x;
    // Nothing sorts the two ends, so _lineStart has to hold the smaller x and y. A line from
    // (-320, 0) to (320, 10) gives -320 to 320 across and 0 to 10 along.
    desc.maxDistanceFromSourcePerp = _lineEnd.x;
    desc.minDistanceFromSourceParal = _lineStart.y;
    desc.maxDistanceFromSourceParal = _lineEnd.y;
    desc.movementAdditional = Engine::Vec2(desc.movementAdditional.x * _velocityFactor.x,
                                           desc.movementAdditional.y * _velocityFactor.y);
    return new Engine::ParticleEffectSet("WholeScreen", ToParticlePoint(Engine::Vec2(0.0f, 0.0f)), desc, _textureId,
                                         desc.additive, Engine::Vec2(0.0f, -1.0f),
                                         Engine::TextureDrawer::GetUIScale());
}

} // namespace Kelvane::Fizzgrove
