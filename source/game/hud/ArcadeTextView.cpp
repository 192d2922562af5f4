/*
 * Puts celebratory pictures over the board and reports when they end. Banners are timeline nodes
 * handed to the layer, and their end comes back through OnAnimationFinished; arcade texts are kept
 * in m_texts and advanced by Update, which deletes the finished ones. Both paths lead to the
 * m_finished signal, with a number that says what ended. The view draws nothing itself: it relies
 * on the layer to hold the nodes and on regular Update calls to move the texts.
 */
#include "source/game/hud/ArcadeTextView.h"

#include "engine/Drawers/TextureDrawer.h"
#include "source/audio/AudioManager.h"
#include "source/common/ArtScale.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kScreenWidth = 640.0f;
constexpr float kScreenHeight = 960.0f;
constexpr float kStartScale = 0.1f;

constexpr float kTimeUpRise = 100.0f;
constexpr uint32_t kTimeUpFadeInMs = 250;
constexpr uint32_t kTimeUpHoldMs = 2000;
constexpr uint32_t kTimeUpFlyOutMs = 750;
constexpr int32_t kTimeUpSound = 189;

// The centre coordinate that keeps a picture of half size _half inside [0, _limit].
float KeepInside(float _centre, float _half, float _limit)
{
    // The low edge is tested first, so a picture larger than the screen is aligned to 0. With
    // _half 100 and _limit 640, a centre of 50 becomes 100 and one of 600 becomes 540.
    if (_centre - _half < 0.0f)
        return _half;
    if (_centre + _half > _limit)
        return _limit - _half;
    return _centre;
}

} // namespace

ArcadeTextAnimation::ArcadeTextAnimation(int32_t _type, const Engine::Vec2& _from, const Engine::Vec2& _to,
                                         uint32_t _delayMs, Engine::Node* _layer, uint32_t _fadeInMs,
                                         uint32_t _holdMs, uint32_t _flyOutMs)
    : m_layer(_layer), m_timer(_delayMs), m_fadeInMs(_fadeInMs), m_holdMs(_holdMs), m_flyOutMs(_flyOutMs),
      m_type(_type)
{
    m_sprite = Engine::SharedPtr<Engine::TextureDrawer>(
        Engine::TextureDrawer::Create(kTimeUpPicture, kArtScale, 0, -1, false));
    m_sprite->SetAlpha(m_alpha);
    const Engine::Rect rect = m_sprite->GetRect();
    const float halfWidth = (rect.maxX - rect.minX) / 2.0f;
    const float halfHeight = (rect.maxY - rect.minY) / 2.0f;
    m_start = Engine::Vec2(KeepInside(_from.x, halfWidth, kScreenWidth), KeepInside(_from.y, halfHeight, kScreenHeight));
    // The end gets the same shift as the start and is not clamped itself, so the flight keeps its
    // length and direction. For a picture 200 wide, a flight from x 620 to x 620 runs from 540 to
    // 540.
    m_end = _to - _from + m_start;
    m_position = m_start;
    m_sprite->SetVisible(false);
    m_layer->AddChild(m_sprite.Get());
}

ArcadeTextAnimation::~ArcadeTextAnimation()
{
    // The constructor added the sprite to the layer, so dropping the pointer alone would leave it
    // among the layer's children.
    m_sprite->RemoveFromParent();
}

void ArcadeTextAnimation::Update(uint32_t _dtMs)
{
    if (!m_done)
        Step(_dtMs);
    // False only until the first Step, so a new text stays hidden until its first Update.
    if (!m_visible)
        return;
    m_sprite->SetVisible(true);
    m_sprite->SetPosition(m_position);
    m_sprite->SetScale(m_scale);
    m_sprite->SetAlpha(m_alpha);
}

void ArcadeTextAnimation::Step(uint32_t _dtMs)
{
    // The phase that ends within a step starts the next in full; the rest of the step is dropped.
    m_timer -= std::min(m_timer, _dtMs);
    switch (m_phase) {
    case ePhase_Delay:
        // The sprite becomes visible here while alpha is still 0, so nothing is seen during the
        // delay. A delay of 0 still uses up one step in this phase.
        m_visible = true;
        if (m_timer == 0) {
            m_phase = ePhase_FadeIn;
            m_timer = m_fadeInMs;
        }
        break;
    case ePhase_FadeIn: {
        // Runs from 0 to 1 as the timer runs down; a fade time of 0 counts as complete and avoids
        // dividing by zero. With 125 of 250 ms left, x is 0.5, the scale 0.55 and the alpha 0.5.
        const float x = m_fadeInMs == 0 ? 1.0f : 1.0f - float(m_timer) / float(m_fadeInMs);
        m_scale = kStartScale + (1.0f - kStartScale) * x;
        m_alpha = x;
        if (m_timer == 0) {
            m_phase = ePhase_Hold;
            m_timer = m_holdMs;
        }
        break;
    }
    case ePhase_Hold:
        if (m_timer == 0) {
            m_phase = ePhase_FlyOut;
            m_timer = m_flyOutMs;
        }
        break;
    case ePhase_FlyOut: {
        // The fade-in reversed, plus the movement. With 250 of 750 ms left, x is 2/3: the scale is
        // 0.4, the alpha 1/3 and two thirds of the way is covered.
        const float x = m_flyOutMs == 0 ? 1.0f : 1.0f - float(m_timer) / float(m_flyOutMs);
        m_scale = 1.0f - (1.0f - kStartScale) * x;
        m_alpha = 1.0f - x;
        m_position = m_start + (m_end - m_start) * x;
        if (m_timer == 0) {
            m_phase = ePhase_Done;
            m_done = true;
        }
        break;
    }
    default:
        break;
    }
}

ArcadeTextView::ArcadeTextView(Engine::Node* _layer, int32_t _character) : m_layer(_layer), m_character(_character)
{
}

ArcadeTextView::~ArcadeTextView()
{
    Clear();
}

bool ArcadeTextView::ShowStreakBanner(int32_t _level, const Engine::Vec2& _position)
{
    if (_level < 3 || _level > 5)
        return false;
    // Level 3 takes the badge id ending in E3 and reports 5 when it ends; level 5 reports 7. These
    // values stay clear of the big-match 2 and the endless-reward 13.
    AddBanner(kStreakText, kStreakBadgeBase + uint32_t(_level), _level + 2, _position);
    return true;
}

bool ArcadeTextView::ShowBigMatchBanner(int32_t _matchSize, const Engine::Vec2& _position)
{
    if (_matchSize < 8)
        return false;
    AddBanner(kBigMatchText, 0, kBigMatchSequence, _position);
    return true;
}

bool ArcadeTextView::ShowEndlessRewardBanner(int32_t _tier, const Engine::Vec2& _position)
{
    if (_tier < 0 || _tier > 4)
        return false;
    // The tier only selects the picture: the five tiers report the same sequence value, so a
    // listener cannot tell them apart.
    AddBanner(kEndlessRewardFirst + uint32_t(_tier), 0, kEndlessRewardSequence, _position);
    return true;
}

void ArcadeTextView::AddBanner(uint32_t _text, uint32_t _badge, int32_t _sequence, const Engine::Vec2& _position)
{
    Engine::SharedPtr<FlashPlayerNodeStreak> banner(new FlashPlayerNodeStreak(_text, _badge, _sequence, this));
    banner->SetPosition(_position);
    m_layer->AddChild(banner.Get());
}

void ArcadeTextView::ShowTimeUpText(const Engine::Vec2& _position)
{
    // The text flies 100 units towards smaller y, which is up the screen. Its phases add up to
    // 3000 ms, and a little more passes because each phase change drops the rest of its step.
    AddArcadeText(ArcadeTextAnimation::kTypeTimeUp, _position, _position - Engine::Vec2(0.0f, kTimeUpRise), 0,
                  kTimeUpFadeInMs, kTimeUpHoldMs, kTimeUpFlyOutMs);
    AudioManager::GetInstance().PlaySound(kTimeUpSound);
}

void ArcadeTextView::AddArcadeText(int32_t _type, const Engine::Vec2& _from, const Engine::Vec2& _to,
                                   uint32_t _delayMs, uint32_t _fadeInMs, uint32_t _holdMs, uint32_t _flyOutMs)
{
    // 0 is also what OnAnimationFinished reports for a node that is not a banner, and 13 is the
    // endless-reward banner's value.
    if (_type == 0 || _type == 13)
        return;
    m_texts.push_back(std::make_unique<ArcadeTextAnimation>(_type, _from, _to, _delayMs, m_layer, _fadeInMs,
                                                            _holdMs, _flyOutMs));
}

void ArcadeTextView::Update(uint32_t _dtMs)
{
    for (const auto& text : m_texts)
        text->Update(_dtMs);
    // Listeners may add texts: report once the list is settled.
    std::vector<int32_t> finished;
    // The type is noted before the text is erased, because the signal goes out when the object no
    // longer exists.
    std::erase_if(m_texts, [&finished](const std::unique_ptr<ArcadeTextAnimation>& _text) {
        if (_text->IsDone())
            finished.push_back(_text->GetType());
        return _text->IsDone();
    });
    for (const int32_t type : finished)
        m_finished.Emit(type);
}

void ArcadeTextView::Clear()
{
    // Texts dropped here are not reported as finished, and banners already in the layer play on.
    m_texts.clear();
}

void ArcadeTextView::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    // The node is only flagged for removal, since its value is still read below.
    _node->SetRemoveAfterUpdate(true);
    const bool isBanner = Engine::IsInstanceOf<FlashPlayerNodeStreak>(_node);
    m_finished.Emit(isBanner ? static_cast<FlashPlayerNodeStreak*>(_node)->GetValue() : 0);
}

} // namespace Kelvane::Fizzgrove
