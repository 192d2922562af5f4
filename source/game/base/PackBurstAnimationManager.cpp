/*
 * Plays a burst animation of small coloured bubbles without end, by letting two players of the
 * same timeline take turns. While a player loads its layers it sorts their sprites into numbered
 * slots by layer name, and SetColours later swaps the textures of those slots. When one run
 * finishes, OnAnimationFinished puts the other player into the layer and starts it with the last
 * colour of the finished run. Both players draw on one colour list and one running index, so the
 * colour cycle carries on across runs.
 */
#include "source/game/base/PackBurstAnimationManager.h"

#include "engine/Core/Random.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Timeline/FlashAnimationLayer.h"
#include "source/game/base/BubbleArt.h"
#include "source/game/base/BubbleFlashNodes.h"
#include "source/game/Characters/LoadedTimeline.h"

namespace Kelvane::Fizzgrove {

namespace {

struct LayerColour {
    const char* name;
    int32_t colour;
    int32_t slot; // -1: the dud layers, which take slots 5 and 0
};
// Names are in lower case because FindLayerColour lowers the layer's name before it compares.
constexpr LayerColour kLayerColours[] = {
    {"bubbleblue", BubbleBase::eBubbleColour_Blue, 3},    {"bubblegreen", BubbleBase::eBubbleColour_Green, 2},
    {"bubblepurple", BubbleBase::eBubbleColour_Purple, 4}, {"bubblered", BubbleBase::eBubbleColour_Dud, -1},
    {"bubbleyellow", BubbleBase::eBubbleColour_Yellow, 1},
};

const LayerColour* FindLayerColour(const Engine::String& _name)
{
    const Engine::String lower = _name.ToLower();
    for (const LayerColour& entry : kLayerColours) {
        if (lower == entry.name)
            return &entry;
    }
    return nullptr;
}

} // namespace

// While the base constructor runs, m_slots is not yet initialised and virtual calls do not reach
// this class's OnLayerLoaded.
FlashPlayerNodePackBurst::FlashPlayerNodePackBurst(IAnimationListener* _listener)
    : FlashPlayerNode(FindTimeline(kAnimationId, "FlashPlayerNodePackBurst"), Engine::kFlashFirstFrame, _listener, false)
{
    // Made here rather than by the base, so that this class loads the layers.
    Play(Engine::kFlashOnce, 0, 0.0f);
}

// A layer without a graphic still gets an empty container. A sprite whose layer name is not in the
// table is shown but takes no slot, so SetColours leaves it alone.
void FlashPlayerNodePackBurst::OnLayerLoaded(Engine::FlashAnimationLayer* _layer)
{
    auto* container = new Engine::Node();
    if (_layer->graphicId != 0) {
        Engine::TextureDrawer* sprite = Engine::CreateFlashLayerSprite(*_layer);
        container->AddChild(sprite);
        if (const LayerColour* entry = FindLayerColour(_layer->name)) {
            int32_t slot = entry->slot;
            // The first dud layer finds slot 5 empty and takes it; the second then goes to slot 0.
            // The load order thus decides which of them shows the run's last colour and which the
            // first.
            if (slot < 0)
                slot = m_slots[5].sprite == nullptr ? 5 : 0;
            m_slots[slot] = Slot{sprite, entry->colour};
        }
    }
    AttachLayerNode(_layer, container);
}

void FlashPlayerNodePackBurst::SetColours(const int32_t (&_colours)[kSlotCount])
{
    for (int32_t i = 0; i < kSlotCount; ++i) {
        // Stored even where the slot has no sprite, since the next run reads its first colour from
        // here.
        m_slots[i].colour = _colours[i];
        if (m_slots[i].sprite == nullptr)
            continue;
        BubbleBase::BubbleType plain;
        plain.kind = 1;
        plain.colour = _colours[i];
        m_slots[i].sprite->SetTextureId(BubbleArt::GetDefaultArt(plain).id);
    }
}

PackBurstAnimationManager::PackBurstAnimationManager(Engine::Node* _parent, const ColourSource& _colourSource)
    : ISpecialBubbleAnimationManager(ePackBurst)
    , m_layer(new Engine::Node())
    , m_burstA(new FlashPlayerNodePackBurst(this))
    , m_burstB(new FlashPlayerNodePackBurst(this))
{
    _parent->AddChild(m_layer.Get());
    _colourSource(m_colours);
    m_nextColourIndex = 0;
    m_layer->AddChild(m_burstA.Get());
    if (m_colours.GetCount() > 0)
        PlayBurst(*m_burstA, m_colours[m_colours.GetCount() - 1]);
}

PackBurstAnimationManager::~PackBurstAnimationManager()
{
    m_layer->RemoveFromParent();
}

// Needs a non-empty m_colours, which both callers check. With colours {a, b, c}, index 0 and first
// colour c, the slots become c, b, c, a, b, c and the index ends at 2; the next run then starts
// with c and goes on with a.
void PackBurstAnimationManager::PlayBurst(FlashPlayerNodePackBurst& _burst, int32_t _firstColour)
{
    int32_t colours[FlashPlayerNodePackBurst::kSlotCount];
    colours[0] = _firstColour;
    for (int32_t i = 1; i < FlashPlayerNodePackBurst::kSlotCount; ++i) {
        m_nextColourIndex = uint32_t(m_nextColourIndex + 1) < m_colours.GetCount() ? m_nextColourIndex + 1 : 0;
        colours[i] = m_colours[uint32_t(m_nextColourIndex)];
    }
    _burst.SetColours(colours);
    _burst.Play(Engine::kFlashOnceLoopingLayers, 0, 0.0f);
    // The upper bound is exclusive, so the speed is 1.0, 1.1 or 1.2.
    _burst.SetSpeed(1.0f + float(Engine::CosmeticRandomRange(0, 3)) * 0.1f);
}

// A node other than m_burstA counts as m_burstB. With no colours the nodes still change places,
// but no new run starts.
void PackBurstAnimationManager::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    FlashPlayerNodePackBurst* finished = _node == m_burstA.Get() ? m_burstA.Get() : m_burstB.Get();
    FlashPlayerNodePackBurst* other = finished == m_burstA.Get() ? m_burstB.Get() : m_burstA.Get();
    m_layer->RemoveChild(finished);
    m_layer->AddChild(other);
    if (m_colours.GetCount() > 0)
        PlayBurst(*other, finished->GetColour(FlashPlayerNodePackBurst::kSlotCount - 1));
}

} // namespace Kelvane::Fizzgrove
