/*
 * Builds announcement nodes, shows one at a time under the parent node and keeps the others in a
 * first-in, first-out backlog. Each queued node gets this view as its listener, so its end arrives
 * in OnAnimationFinished, which takes it down, emits its id and starts the next. An announcement
 * without art skips the queue and only emits its id. The dim layer and the double-points herald
 * hang on the same parent but never wait in the backlog.
 */
#include "source/game/hud/GameInfoView.h"

#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Localization/Localization.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/game/actors/DoublePointsHerald.h"
#include "source/audio/AudioManager.h"
#include "source/common/ArtScale.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/gui/TextLabel.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kHeraldSound = 174;
const Engine::Vec2 kHeraldPosition(320.0f, 500.0f);
const Engine::Vec2 kRewardHeraldPosition(320.0f, 480.0f);
constexpr float kRewardHeraldScale = 1.25f;
constexpr int32_t kTimedObjective = 1;
constexpr float kTimedHeraldSpeed = 2.0f;
constexpr const char* kYouWinName = "You Win Animation";
// Where the bundle keeps the resource pack of cards 6 to 11.
constexpr const char* kHeraldPack = "locale/EN/HeraldAnimations";

struct IntroCard {
    int32_t id;
    uint32_t asset; // 0: no art
};
constexpr IntroCard kIntroCards[] = {
    {6, 0xC39FF457},  {7, 0x9552F88C},  {8, 0xC9BFAA48},  {9, 0x488F1E89},  {10, 0x4E1CC7EB}, {11, 0xC45A0B42},
    {12, 0x4B157F16}, {13, 0xA1D01531}, {14, 0x66D4F66B}, {15, 0x45590F15}, {16, 0x32A72545}, {17, 0x7ABB07FB},
    {18, 0xBA1C0B12}, {19, 0x9132208E}, {20, 0x9FAB896C}, {21, 0},          {22, 0xF26B3E57}, {30, 0xFB1EAB30},
};

uint32_t IntroCardAsset(int32_t _id)
{
    for (const IntroCard& card : kIntroCards) {
        if (card.id == _id)
            return card.asset;
    }
    // An unlisted id gives the same 0 as a listed card without art, so Play treats both alike.
    return 0;
}

bool UsesHeraldPack(int32_t _id)
{
    return _id >= 6 && _id <= 11;
}

// The announcements' words: on the ribbon's band below its star, no wider than the band.
constexpr uint32_t kWordsFont = 0xD3053F63;
constexpr float kWordsDrop = 16.0f;
constexpr float kWordsWidth = 290.0f;
constexpr const char* kYouWinWords = "Level Complete!";

// Lays _words on an announcement's ribbon, inside its timeline's first layer so they grow in
// and fade out with the ribbon.
void AddWords(Engine::FlashPlayerNode& _node, const Engine::String& _words)
{
    // The ribbon is taken to be the node's first child; without one, or with empty words, the
    // announcement plays without text.
    Engine::Node* ribbon = _node.GetFirstChild();
    if (ribbon == nullptr || _words.IsEmpty())
        return;
    auto* label = new TextLabel("announcement_words", _words, kWordsFont, TextLabel::kCentre);
    label->SetColour(Engine::Colour(uint8_t(255), uint8_t(255), uint8_t(255)));
    label->SetShadowColour(Engine::Colour(uint8_t(42), uint8_t(32), uint8_t(48), uint8_t(160)));
    label->SetShadowOffset(Engine::Vec2(2.0f, 3.0f));
    label->MeasureText();
    label->FitWidth(kWordsWidth);
    label->SetPosition(Engine::Vec2(0.0f, kWordsDrop));
    ribbon->AddChild(label);
}

} // namespace

GameInfoView::GameInfoView(const Engine::Vec2& _size, Engine::Node* _parent)
    : m_size(_size)
    , m_parent(_parent)
    , m_dim(Engine::TextureDrawer::Create(kDimTexture, kArtScale, 0, -1, false))
{
    m_dim->SetRect(Engine::Rect{0.0f, 0.0f, _size.x, _size.y});
    // The alpha starts at 0 and this class never raises it. ShowDim and HideDim switch visibility
    // only, so the opacity has to be set through GetDimLayer.
    m_dim->SetColour(Engine::Colour(uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0)));
    m_dim->SetVisible(false);
    m_parent->AddChild(m_dim.Get());
}

// Only nodes that were added to the parent need removing. Those in the backlog never joined the
// tree, so the vector's destruction simply drops its references, and no finished signal is emitted
// for them.
GameInfoView::~GameInfoView()
{
    Remove(m_current.Get());
    Remove(m_doublePoints.Get());
    Remove(m_dim.Get());
}

// Nothing is timed here: progress depends on the nodes' own finished callbacks.
void GameInfoView::Update(uint32_t /*_dtMs*/) {}

bool GameInfoView::IsIntroCard(int32_t _id)
{
    return (_id >= 6 && _id <= 22) || _id == 30;
}

void GameInfoView::Play(int32_t _id)
{
    if (_id == kYouWin) {
        PlayYouWin(kYouWinAsset);
        return;
    }
    if (_id == kEventBubble) {
        Engine::SharedPtr<Engine::FlashPlayerNode> node(new FlashPlayerNodeAnimation(kEventBubbleAsset, false, this));
        node->SetPosition(kHeraldPosition);
        Enqueue(node.Get(), _id);
        return;
    }
    // Id 27 also stops here, because the reward herald needs a bubble type and a bird and so has
    // its own entry, ShowRewardHerald.
    if (!IsIntroCard(_id))
        return;
    const uint32_t asset = IntroCardAsset(_id);
    if (asset == 0) {
        // Nothing would ever report it finished: report it at once so nobody waits on it.
        Engine::LogError(("level announcement " + std::to_string(_id) + " has no art; skipped").c_str());
        m_finished.Emit(_id);
        return;
    }
    Engine::SharedPtr<Engine::FlashPlayerNode> node(
        new FlashPlayerNodeGameIntro(FindTimeline(asset, "GameInfoView intro card"), 0, "", this));
    // The middle of the view: a size of 640 by 960 gives (320, 480). The heralds use fixed
    // positions instead.
    node->SetPosition(Engine::Vec2(m_size.x / 2.0f, m_size.y / 2.0f));
    // The words are read when the card is built, so a later SetCardWords does not change a card
    // already waiting.
    AddWords(*node, m_cardWords);
    Enqueue(node.Get(), _id);
}

// Whatever asset is passed, the announcement is queued as kYouWin, so its sound and its reported
// id stay the same.
void GameInfoView::PlayYouWin(uint32_t _assetId)
{
    Engine::SharedPtr<Engine::FlashPlayerNode> node(new FlashPlayerNodeAnimation(_assetId, false, this));
    node->SetName(kYouWinName);
    node->SetPosition(kHeraldPosition);
    AddWords(*node, Engine::Localization::GetText(kYouWinWords));
    Enqueue(node.Get(), kYouWin);
}

void GameInfoView::ShowRewardHerald(const BubbleBase::BubbleType& _reward, int32_t _objectiveType,
                                    int32_t _characterId)
{
    const uint32_t asset = FlashPlayerNodeRewardBubbleHerald::GetPowerAnimationId(_characterId);
    if (asset == 0 || GetLoadedTimeline(asset) == nullptr) {
        Engine::LogError(("the bird power's herald of bird " + std::to_string(_characterId) +
                          " has no art loaded; skipped")
                             .c_str());
        m_finished.Emit(kRewardHerald);
        return;
    }
    Engine::SharedPtr<FlashPlayerNodeRewardBubbleHerald> node(
        new FlashPlayerNodeRewardBubbleHerald(_reward, _characterId, this));
    node->SetPosition(kRewardHeraldPosition);
    node->SetScale(kRewardHeraldScale);
    if (_objectiveType == kTimedObjective)
        node->SetSpeed(kTimedHeraldSpeed);
    Enqueue(node.Get(), kRewardHerald);
}

void GameInfoView::ShowDoublePoints(uint32_t _assetId)
{
    // A second call replaces the herald still on show. The new one sits a fifth of the height
    // above the bottom edge, y = 768 for a height of 960.
    Remove(m_doublePoints.Get());
    m_doublePoints = Engine::SharedPtr<DoublePointsHerald>(new DoublePointsHerald(_assetId));
    m_doublePoints->SetPosition(Engine::Vec2(m_size.x / 2.0f, m_size.y - m_size.y / 5.0f));
    m_parent->AddChild(m_doublePoints.Get());
}

void GameInfoView::ShowDim()
{
    m_dim->SetVisible(true);
}

void GameInfoView::HideDim()
{
    m_dim->SetVisible(false);
}

// The callers' own references end when they return, so m_current or the backlog entry is what
// keeps the node alive from here on.
void GameInfoView::Enqueue(Engine::FlashPlayerNode* _node, int32_t _id)
{
    if (m_current) {
        m_backlog.push_back({Engine::SharedPtr<Engine::FlashPlayerNode>(_node), _id});
        return;
    }
    m_current = Engine::SharedPtr<Engine::FlashPlayerNode>(_node);
    m_currentId = _id;
    m_parent->AddChild(_node);
    _node->SetVisible(true);
    // Played on the start, not on the request, so an announcement that had to wait sounds when it
    // appears.
    if (_id == kYouWin || _id == kEventBubble)
        AudioManager::GetInstance().PlaySound(kHeraldSound);
}

// Hides the node at once but leaves its detaching until after the update, since the call can come
// from the node's own finished callback. Null is accepted, so callers need not check.
void GameInfoView::Remove(Engine::Node* _node)
{
    if (_node == nullptr)
        return;
    _node->SetVisible(false);
    _node->SetRemoveAfterUpdate(true);
}

void GameInfoView::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    // A node that is no longer current, such as one already ended through FinishCurrent, must not
    // end its successor.
    if (_node != m_current.Get())
        return;
    const int32_t id = m_currentId;
    if (UsesHeraldPack(id)) {
        // A card ended before its timeline (a skip) still updates once before it leaves the
        // tree: stopped, it reads nothing of the timeline freed here.
        m_current->Stop();
        if (Engine::AssetManager* assets = Engine::TextureDrawer::GetAssetManager())
            assets->UnloadAll(kHeraldPack);
    }
    Remove(m_current.Get());
    // Cleared before the signal goes out: a handler that calls Play then finds nothing current and
    // its announcement starts at once. The id was saved above because the signal still has to
    // report it.
    m_current = nullptr;
    m_currentId = 0;
    m_finished.Emit(id);
    Remove(m_doublePoints.Get());
    m_doublePoints = nullptr;
    if (m_backlog.empty())
        return;
    // The copy holds its own reference, so the node survives the erase until Enqueue stores it.
    const AnimationBacklog next = m_backlog.front();
    m_backlog.erase(m_backlog.begin());
    Enqueue(next.node.Get(), next.id);
}

void GameInfoView::FinishCurrent()
{
    // Passing the current node satisfies the check in OnAnimationFinished, so a skip runs the same
    // cleanup, signal and hand-over as a natural end.
    if (m_current)
        OnAnimationFinished(m_current.Get());
}

} // namespace Kelvane::Fizzgrove
