/*
 * Draws the launcher: the holder, the loaded bubble, the bands of dots that tie the holder to its
 * sides, and up to three aim lines. SetLoadedShot chooses the bubble's look and the aim lines'
 * mode, while ShowLoadedBubble, MoveLoadedBubble and StartColourFade only start animations. Update
 * advances these, follows the cannon's pull and rotation, lays out the bands and traces the aim.
 * The paths and the aiming flag are cleared at the start of each Update and filled again while the
 * player aims, so they describe the latest update only.
 */
#include "source/game/hud/CannonView.h"

#include "engine/Drawers/TextureDrawer.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "crosslane/ServiceManager.h"
#include "source/game/base/AimLineNode.h"
#include "source/common/ArtScale.h"
#include "source/game/base/Cannon.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/base/BubbleGraphicsNode.h"
#include "source/game/effects/ParticleEffectLibrary.h"
#include "source/game/hud/CannonViewPimoPulse.h"
#include "source/map/model/DLCManager.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kBandDots = 5;
// Anchors are in the star container's space, which does not turn with the aim; the ends below are
// in the holder picture's space and move with it.
const Engine::Vec2 kBandAnchors[2] = {Engine::Vec2(-70.0f, 0.0f), Engine::Vec2(70.0f, 0.0f)};
const Engine::Vec2 kBandEnds[2] = {Engine::Vec2(-30.0f, 0.0f), Engine::Vec2(30.0f, 0.0f)};
const Engine::Vec2 kFrameOffset(1.0f, 70.0f);
// Distances below the launcher at zero pull. Update adds the pull to both, so the ball keeps its
// place 18 units above the holder.
constexpr float kHolderRest = 60.0f;
constexpr float kBallRest = 42.0f;
// The first dot of a line sits this far along the aim.
constexpr float kFirstDotOffset = 60.0f;
// Indexed by line, so the order must match the eLine values.
const char* const kLineNames[CannonView::eLine_Count] = {"CannonView_aimline_center", "CannonView_aimline_left",
                                                         "CannonView_aimline_right"};

// The only kind that shows the two side lines.
constexpr int32_t kSpreadKind = 42;
constexpr int32_t kLongAimKind = 58;
// The shot whose wait the launcher's ring marks.
constexpr int32_t kPulseKind = 55;
constexpr float kWinStreakScale = 0.3f;

// Kinds aimed with the special-shot line on all three lines.
bool IsSpecialShot(int32_t _kind)
{
    // The spread kind 42 is in this list, which is why SetLoadedShot sets the mode on the side
    // lines too.
    switch (_kind) {
    case 4: case 13: case 33: case 34: case 40: case 42: case 48: case 53: case 55: case 56: case 59: case 61:
    case 70:
        return true;
    default:
        return false;
    }
}

Engine::SharedPtr<Engine::TextureDrawer> MakeDrawer(uint32_t _id, float _scale)
{
    Engine::SharedPtr<Engine::TextureDrawer> drawer(Engine::TextureDrawer::Create(_id, kArtScale, 0, -1, false));
    drawer->SetScale(_scale);
    return drawer;
}

} // namespace

// The scale animation is built from the loaded bubble's pointer. Members are initialised in the
// order of their declaration, so the bubble must stay declared before the animation.
CannonView::CannonView(PhysicsWorld* _world, ICannonViewCB* _callback, Cannon* _cannon, Engine::Node* _aimLayer,
                       Engine::Node* _launcherLayer, bool _doublePoints)
    : m_world(_world)
    , m_callback(_callback)
    , m_cannon(_cannon)
    , m_holderContainer(new Engine::Node())
    , m_ballContainer(new Engine::Node())
    , m_starContainer(new Engine::Node())
    , m_ballParent(new Engine::Node())
    , m_loadedBubble(new BubbleGraphicsNode(true))
    , m_scaleAnimation(m_loadedBubble.Get())
    , m_loadedShot(BubbleBase::kEmptyType)
{
    for (int32_t line = 0; line < eLine_Count; ++line) {
        m_aimLines[line] = Engine::SharedPtr<AimLineNode>(new AimLineNode(m_callback));
        m_aimLines[line]->SetName(kLineNames[line]);
        _aimLayer->AddChildFirst(m_aimLines[line].Get());
    }
    const Engine::Vec2 launcher = m_cannon->GetPosition();
    const float uiScale = Engine::TextureDrawer::GetUIScale();
    // Holds the band dots. It is kept apart from the holder and ball containers because Update
    // rotates those two, while the outer ends of the bands have to stay still.
    m_starContainer->SetName("CannonView_starContainer");
    m_starContainer->SetPosition(launcher);
    _launcherLayer->AddChild(m_starContainer.Get());
    m_holderContainer->SetName("CannonView_holderContainer");
    m_holderContainer->SetPosition(launcher);
    _launcherLayer->AddChild(m_holderContainer.Get());

    m_textureHolder = MakeDrawer(kHolderTexture, uiScale);
    m_textureHolder->SetName("CannonView_textureHolder");
    m_textureHolder->SetPosition(Engine::Vec2(0.0f, 30.0f));
    m_holderContainer->AddChild(m_textureHolder.Get());
    const char* const endNames[2] = {"CannonView_leftStarEndReference", "CannonView_rightStarEndReference"};
    for (int32_t side = 0; side < 2; ++side) {
        // Empty nodes that mark where the bands meet the holder. As children of the holder picture
        // they follow its pull and rotation, and LayOutBands reads their world positions.
        m_bandEnds[side] = Engine::SharedPtr<Engine::Node>(new Engine::Node());
        m_bandEnds[side]->SetName(endNames[side]);
        m_bandEnds[side]->SetPosition(kBandEnds[side]);
        m_textureHolder->AddChild(m_bandEnds[side].Get());
    }

    m_ballContainer->SetName("CannonView_ballContainer");
    m_ballContainer->SetPosition(launcher);
    _launcherLayer->AddChild(m_ballContainer.Get());
    m_ballParent->SetName("CannonView_ballParent");
    m_ballContainer->AddChild(m_ballParent.Get());
    // Gives the node something to hold before the first SetLoadedShot. m_loadedShot itself is
    // still the empty type, so Update traces no aim line.
    m_loadedBubble->SetBubble(Engine::Vec2(0.0f, 0.0f), BubbleBase::BubbleType{1, 1, 0}, false, 1.0f, 1.0f);
    m_loadedBubble->SetVisible(false);
    m_ballParent->AddChild(m_loadedBubble.Get());
    m_fireballParticles = Engine::SharedPtr<Engine::ParticleEffectSet>(
        ParticleEffectLibrary::GetInstance()->CreateExplosion(Engine::Vec2(0.0f, 0.0f), kFireballParticles, false));
    m_ballParent->AddChild(m_fireballParticles.Get());
    SetParticles(false);
    m_aura = Engine::SharedPtr<Engine::FlashPlayerNode>(new FlashPlayerNodeAnimation(kLongAimAura, true, nullptr));
    m_aura->SetVisible(false);
    m_ballParent->AddChild(m_aura.Get());
    m_pulse = Engine::SharedPtr<CannonViewPimoPulse>(new CannonViewPimoPulse());
    m_ballParent->AddChild(m_pulse.Get());
    AddWinStreakEffect();

    // Each band takes five pictures with consecutive ids, the same for both sides; the
    // double-points set is drawn at twice the scale.
    const uint32_t bandFirst = _doublePoints ? kDoublePointsBandFirst : kBandFirst;
    const float bandScale = _doublePoints ? uiScale * 2.0f : uiScale;
    for (int32_t i = 0; i < kBandDots; ++i) {
        for (int32_t side = 0; side < 2; ++side) {
            m_bandDots[side][i] = MakeDrawer(bandFirst + uint32_t(i), bandScale);
            m_starContainer->AddChild(m_bandDots[side][i].Get());
        }
    }

    m_textureFrame = MakeDrawer(kFrameTexture, uiScale);
    m_textureFrame->SetName("CannonView_textureFrame");
    m_textureFrame->SetPosition(launcher + kFrameOffset);
    _aimLayer->AddChildFirst(m_textureFrame.Get());
    LayOutBands();
    m_textureHolder->InvalidateSubtreeTransforms();
    // A step of no time, which puts the holder, ball and bands where the cannon's present pull and
    // rotation want them.
    Update(0);
}

void CannonView::AddWinStreakEffect()
{
    // The effect's skeleton comes with the win-streak event's content pack.
    const auto* packs = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<DLCManager>();
    // Without the pack the effect stays null; GetWinStreakSkeleton then returns null and
    // PlayWinStreakEffect does nothing.
    if (packs == nullptr || !packs->IsPackQueued(kWinStreakPack))
        return;
    m_winStreakEffect = Engine::SharedPtr<Engine::SpineGroup>(new Engine::SpineGroup());
    m_winStreakEffect->AddSkeleton(kWinStreakSkeleton, kWinStreakSkeleton, Engine::Vec2(0.0f, 0.0f), nullptr,
                                   kWinStreakScale);
    m_ballParent->AddChild(m_winStreakEffect.Get());
    // Its first pose until the level intro plays it.
    Engine::SpineObject* skeleton = GetWinStreakSkeleton();
    if (skeleton != nullptr && skeleton->GetAnimationCount() > 0) {
        skeleton->PlayAnimation(0, 1, {});
        skeleton->SetProgress(0.0f);
    }
}

Engine::SpineObject* CannonView::GetWinStreakSkeleton() const
{
    return m_winStreakEffect ? m_winStreakEffect->GetSkeleton(kWinStreakSkeleton) : nullptr;
}

void CannonView::PlayWinStreakEffect()
{
    Engine::SpineObject* skeleton = GetWinStreakSkeleton();
    if (skeleton != nullptr && skeleton->GetAnimationCount() > 0)
        skeleton->PlayAnimation(0, 0, {});
}

Engine::Vec2 CannonView::GetBallParentWorldPosition() const
{
    const Engine::Vec3 ball = m_ballParent->GetWorldTransform().GetTranslation();
    const Engine::Vec3 holder = m_holderContainer->GetWorldTransform().GetTranslation();
    // Takes x from the ball, so the point follows its sideways swing, but y from the holder
    // container, which sits at the launcher. The height therefore does not change with the pull.
    return Engine::Vec2(ball.x, holder.y);
}

void CannonView::MoveLoadedBubble(uint32_t _durationMs, uint32_t _delayMs, const Engine::Vec2& _from,
                                  const Engine::Vec2& _to)
{
    // Replaces a move still under way. The bubble jumps to _from at once and waits there through
    // the delay.
    m_move = Move{_durationMs, _delayMs, 0, _from, _to, true};
    m_loadedBubble->SetPosition(_from);
}

void CannonView::UpdateMove(uint32_t _dtMs)
{
    if (!m_move.running)
        return;
    m_move.elapsedMs += _dtMs;
    if (m_move.elapsedMs < m_move.delayMs)
        return;
    // The elapsed time includes the delay. With a delay of 100 ms and a duration of 300, an
    // elapsed time of 250 gives 150 ms into the move and t 0.5. A duration of 0 goes straight to
    // the end.
    const uint32_t into = m_move.elapsedMs - m_move.delayMs;
    const float t = m_move.durationMs == 0 ? 1.0f : std::min(float(into) / float(m_move.durationMs), 1.0f);
    m_loadedBubble->SetPosition(m_move.from + (m_move.to - m_move.from) * t);
    m_move.running = t < 1.0f;
}

CannonView::~CannonView()
{
    // The lines and the frame hang in the aim layer and the containers in the launcher layer, both
    // passed in from outside, so each has to be taken out here. The other nodes are children of
    // these.
    for (const auto& line : m_aimLines)
        line->RemoveFromParent();
    m_textureFrame->RemoveFromParent();
    m_holderContainer->RemoveFromParent();
    m_ballContainer->RemoveFromParent();
    m_starContainer->RemoveFromParent();
}

void CannonView::LayOutBands()
{
    // The band ends live under the holder and the dots under the star container, so the ends go
    // through world space into the dots' space.
    const Engine::Mtx44 toStars = m_starContainer->GetWorldTransform().GetInverse();
    for (int32_t side = 0; side < 2; ++side) {
        const Engine::Vec3 endWorld = m_bandEnds[side]->GetWorldTransform().GetTranslation();
        const Engine::Vec2 end = toStars.TransformPoint(Engine::Vec2(endWorld.x, endWorld.y));
        const Engine::Vec2 along = end - kBandAnchors[side];
        // Steps of a quarter put the first of the five dots on the anchor and the last on the
        // holder; another dot count needs another step. From (-70, 0) to an end at (-30, 60), the
        // middle dot lands at (-50, 30).
        for (int32_t i = 0; i < kBandDots; ++i)
            m_bandDots[side][i]->SetPosition(kBandAnchors[side] + along * (float(i) * 0.25f));
    }
}

void CannonView::Update(uint32_t _dtMs)
{
    // TraceLine sets this again if there is an aim to show, so it and the paths never carry over
    // from an earlier update.
    m_aiming = false;
    for (auto& path : m_paths)
        path.clear();
    m_scaleAnimation.Update(_dtMs);
    UpdateMove(_dtMs);
    m_pulse->Advance(_dtMs);
    const float scale = m_scaleAnimation.GetValue();

    const float pull = m_cannon->GetDisplayPull();
    // The pull is applied inside the rotated containers, so holder and ball move back along the
    // aim and not straight down the screen.
    m_textureHolder->SetPosition(Engine::Vec2(0.0f, pull + kHolderRest));
    m_ballParent->SetPosition(Engine::Vec2(0.0f, pull + kBallRest));
    m_holderContainer->SetRotation(m_cannon->GetAimRotation());
    m_ballContainer->SetRotation(m_cannon->GetAimRotation());
    // Has to follow the new pull and rotation above, or the bands would trail the holder by one
    // update.
    LayOutBands();

    // A bubble being hidden stays visible until its shrinking ends. The aura waits for the
    // opposite: a shown bubble whose animation is over and whose scale is exactly 1.
    if (!m_loadedBubbleShown && m_scaleAnimation.IsFinished()) {
        m_loadedBubble->SetVisible(false);
        m_aura->SetVisible(false);
    } else {
        m_loadedBubble->SetVisible(true);
        if (m_loadedBubbleShown && m_scaleAnimation.IsFinished())
            m_aura->SetVisible(IsLongAim() && scale == 1.0f);
    }

    if (!(m_loadedShot == BubbleBase::kEmptyType)) {
        if (m_cannon->IsTouching() && m_loadedBubbleShown) {
            TraceLine(eLine_Centre, m_cannon->GetAimDirection(), _dtMs);
            // The side lines are hidden for other kinds, since a spread shot loaded before may
            // have left them showing.
            if (m_loadedShot.kind == kSpreadKind) {
                TraceLine(eLine_Left, m_cannon->GetSpreadDirection(-1), _dtMs);
                TraceLine(eLine_Right, m_cannon->GetSpreadDirection(1), _dtMs);
            } else {
                m_aimLines[eLine_Left]->SetVisible(false);
                m_aimLines[eLine_Right]->SetVisible(false);
            }
        } else {
            for (const auto& line : m_aimLines)
                line->SetVisible(false);
        }
    }
    // The bubble turns with its container, so the shine is turned back by the aim angle.
    m_loadedBubble->SetShineRotation(-m_cannon->GetAimAngle());

    // The fade tints the holder, the frame and the band dots; the loaded bubble and the aim lines
    // keep their own colours.
    if (m_fade.Advance(_dtMs)) {
        m_textureHolder->SetColour(m_fade.current);
        m_textureFrame->SetColour(m_fade.current);
        for (const auto& side : m_bandDots) {
            for (const auto& dot : side)
                dot->SetColour(m_fade.current);
        }
    }
}

void CannonView::TraceLine(int32_t _line, const Engine::Vec2& _direction, uint32_t _dtMs)
{
    AimLineNode& line = *m_aimLines[_line];
    // No pull yet, or a finger moved where it cannot shoot: there is no aim to show.
    const float aimWidth = m_cannon->GetPower();
    // Returns before m_aiming is set, so a touch without power does not count as aiming. The
    // line's path was already emptied by Update.
    if (aimWidth <= 0.0f) {
        line.SetVisible(false);
        return;
    }
    m_aiming = true;
    line.SetVisible(true);
    AimPath path;
    path.Build(*m_world, *m_callback, m_cannon->GetPosition(), _direction, m_loadedShot.kind, line.GetMaxAimLength(),
               line.GetBounceBudget(), aimWidth);
    std::vector<AimSegment>& stored = m_paths[_line];
    stored = path.segments;
    std::vector<AimSegment>& drawn = m_drawnPaths[_line];
    // Copied before the check below, so a path withheld from the landing preview is still drawn on
    // the screen.
    drawn = stored;
    // A path that turns back down the screen gives the landing preview nothing.
    if (!stored.empty()) {
        // y grows downwards. If the first segment starts at 800, later starts at 500 and 100 keep
        // the path, while one at 850 empties it. Only the starts are compared, not the last end.
        const float firstStart = stored.front().start.y;
        if (std::any_of(stored.begin() + 1, stored.end(),
                        [firstStart](const AimSegment& _segment) { return _segment.start.y > firstStart; }))
            stored.clear();
    }
    // Limits what is drawn to the first segments, one more with long aim. The stored path keeps
    // its full length.
    const size_t kept = IsLongAim() ? 3 : 2;
    if (drawn.size() > kept)
        drawn.resize(kept);
    // Only a path that reaches the limit has its last segment cut; a shorter one is drawn to its
    // end. Scaling by the cut over the length keeps the direction.
    if (drawn.size() == kept) {
        AimSegment& last = drawn.back();
        const Engine::Vec2 along = last.end - last.start;
        const float length = along.Length();
        if (length > kLastSegmentCut)
            last.end = last.start + along * (kLastSegmentCut / length);
    }
    // The far point and the hit results come from the whole path, not from the shortened copy. The
    // dot offset is right only for a direction of length 1.
    line.Update(m_loadedShot, drawn, _direction * kFirstDotOffset, path.farPoint, path.lastRayHit, path.innerHit,
                aimWidth, _dtMs);
}

void CannonView::SetParticles(bool _on)
{
    m_fireballParticles->SetVisible(_on, true);
}

void CannonView::SetLoadedShot(const BubbleBase::BubbleType& _shot)
{
    // Read before the shot is replaced, to tell a newly loaded fireball from the same kind set
    // again.
    const int32_t previousKind = m_loadedShot.kind;
    m_loadedShot = _shot;
    const int32_t kind = _shot.kind;
    AimLineNode& centre = *m_aimLines[eLine_Centre];
    // This kind switches long aim on. While long aim is on, loading another kind leaves the modes
    // of the lines as they are.
    if (kind == kLongAimKind) {
        SetLongAim(true, false);
    } else if (!IsLongAim()) {
        if (IsSpecialShot(kind)) {
            for (const auto& line : m_aimLines)
                line->SetMode6(true);
        } else if (kind == 6 || kind == 7) {
            centre.SetMode3(true);
        } else if (kind == 9 || kind == 69) {
            centre.SetMode4(true);
        } else if (kind == 41) {
            centre.SetMode5(true);
        } else {
            centre.ResetMode(false);
        }
    }
    m_loadedBubble->SetBubble(Engine::Vec2(0.0f, 0.0f), _shot, false, 1.0f, 1.0f);
    // Stays null unless this call starts a flash, so it never points to one from an earlier shot.
    m_lastFlash = nullptr;
    if (kind == 6 || kind == 7) {
        SetParticles(true);
        // Setting the same kind again does not replay the flash, but changing between 6 and 7
        // does.
        if (previousKind != kind)
            m_lastFlash = m_loadedBubble->PlayFlashAnimation(kind == 6 ? kFireballFlash : kSuperFireballFlash, true);
    } else {
        SetParticles(false);
    }
    // Loading the pulse's shot again while it runs switches it off, as any other shot does.
    m_pulse->SetOn(kind == kPulseKind && !m_pulse->IsOn());
}

void CannonView::SetLongAim(bool _on, bool _keep)
{
    m_keepLongAim = _keep;
    // Switches the three lines together, which lets IsLongAim ask the centre line alone.
    for (const auto& line : m_aimLines)
        line->SetTargetMode(_on);
}

bool CannonView::IsLongAim() const
{
    return m_aimLines[eLine_Centre]->IsTargetMode();
}

void CannonView::ShowLoadedBubble(bool _show, bool _animate, uint32_t _durationMs, uint32_t _delayMs)
{
    // Asking for the present state changes nothing, so a running animation is not restarted.
    if (_show == m_loadedBubbleShown)
        return;
    m_loadedBubbleShown = _show;
    if (_animate) {
        m_scaleAnimation.Start(_durationMs, _delayMs, _show ? 0.0f : 1.0f, _show ? 1.0f : 0.0f);
    } else {
        // The scale is 1 even when hiding, because Update hides the bubble through its visibility
        // once the animation is finished.
        m_scaleAnimation.Start(0, 0, 1.0f, 1.0f);
        // A bubble that appears at once lands in the holder with a wobble.
        if (_show)
            m_cannon->StartRecoil(false);
    }
    // Particles and pulse stop at once, even if the bubble still shrinks. Showing it again does
    // not bring them back; SetLoadedShot does.
    if (!_show) {
        SetParticles(false);
        m_pulse->SetOn(false);
    }
}

void CannonView::StartColourFade(const Engine::Colour& _colour, int32_t _durationMs)
{
    // Only starts the fade; the colours reach the nodes in Update.
    m_fade.Start(_colour, _durationMs);
}

} // namespace Kelvane::Fizzgrove
