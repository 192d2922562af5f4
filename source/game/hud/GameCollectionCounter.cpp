/*
 * Shows and fills the HUD's collectible counter on a layout node that belongs to the HUD. The
 * constructor looks up the label once and keeps it, then hides the counter and sets it to 0. The
 * background and the picture are looked up anew on every SetVisible, and a shown counter takes its
 * textures from the event running at that moment. IsShownForLevel only answers whether a level
 * qualifies; showing the counter remains a separate SetVisible call.
 */
#include "source/game/hud/GameCollectionCounter.h"

#include "engine/Core/Log.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kCollectionEvent = "Collection_Mini";
constexpr const char* kWantedPigsEvent = "Wanted_Pigs";

// A null dialog, a missing widget and a widget of another type all come back as null, so callers
// need one check.
template <typename T>
T* Find(Dialog* _dialog, const char* _name)
{
    Widget* widget = _dialog != nullptr ? _dialog->FindWidget(_name) : nullptr;
    return Engine::IsInstanceOf<T>(widget) ? static_cast<T*>(widget) : nullptr;
}

// An id of 0 (the event names no picture) keeps the layout's.
void ShowPicture(Image* _image, uint32_t _textureId)
{
    if (_image != nullptr && _textureId != 0)
        _image->SetTexture(_textureId, false);
}

} // namespace

GameCollectionCounter::GameCollectionCounter(Engine::Node* _layout)
    : m_layout(_layout), m_dialog(Engine::IsInstanceOf<Dialog>(_layout) ? static_cast<Dialog*>(_layout) : nullptr)
{
    m_text = Find<TextLabel>(m_dialog, "text_collectible_counter");
    if (m_text == nullptr)
        Engine::LogError("HUD collection counter: no text label \"text_collectible_counter\"; the count is not shown");
    SetVisible(false);
    Reset();
}

bool GameCollectionCounter::IsShownForLevel(bool _endlessLevel, uint32_t _levelReached)
{
    if (_endlessLevel)
        return false;
    // A running collection event decides alone: with unlock level 20 and level 19 reached the
    // answer is no, even if a wanted-pigs event runs too.
    if (const EventProperties* collection = GetCurrentEventAs<EventProperties>(kCollectionEvent))
        return int64_t(_levelReached) >= int64_t(collection->GetLevelUnlocked());
    return GetCurrentEventAs<EventProperties>(kWantedPigsEvent) != nullptr;
}

void GameCollectionCounter::SetVisible(bool _visible)
{
    Image* background = Find<Image>(m_dialog, "counter_bg");
    Image* collectible = Find<Image>(m_dialog, "image_collectible");
    // The layout node must not be null; only the widgets inside it may be missing.
    m_layout->SetVisible(_visible);
    if (background != nullptr)
        background->SetVisible(_visible);
    if (collectible != nullptr)
        collectible->SetVisible(_visible);
    if (!_visible)
        return;
    if (auto* collection = GetCurrentEventAs<EventCollectionProperties>(kCollectionEvent)) {
        ShowPicture(background, collection->counterBackgroundTextureId);
        ShowPicture(collectible, collection->collectibleTextureId);
    } else if (GetCurrentEventAs<EventProperties>(kWantedPigsEvent) != nullptr) {
        ShowPicture(collectible, kWantedPigsCollectible);
    }
}

void GameCollectionCounter::SetCount(int32_t _count)
{
    if (m_text != nullptr)
        m_text->SetText(Engine::String::FromInt(_count), false);
}

void GameCollectionCounter::Reset()
{
    SetCount(0);
}

} // namespace Kelvane::Fizzgrove
