/*
 * Checks the collection counter against a dialog built from the real HUD layout: its label, its
 * visibility, and the pictures it takes from the running event. Both tests hold the dialog in a
 * shared pointer declared ahead of the counter, which gets a raw pointer, so the dialog outlives
 * it. Pictures are compared by texture id, first as the layout sets them and then again after
 * SetVisible(true) under different events.
 */
#include "engine/Drawers/TextureDrawer.h"
#include "source/SpecialEvent/EventCollectionProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/game/hud/GameCollectionCounter.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/game/hud/LevelHud.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove::Tests {
namespace {

uint32_t Picture(Dialog& _dialog, const char* _name)
{
    // A missing widget or one that is not an Image gives 0 instead of a null dereference.
    auto* image = dynamic_cast<Image*>(_dialog.FindWidget(_name));
    return image != nullptr ? image->GetDrawer()->GetTextureId() : 0;
}

// The counter's dialog from the shipped HUD layout.
Engine::SharedPtr<Dialog> ShippedDialog()
{
    UseHudBundle();
    Engine::SharedPtr<Scene> scene(Scene::Load(LevelHud::kLayout));
    // A failed load reaches the tests as an empty pointer, which their ASSERT_TRUE stops on before
    // a counter is built.
    if (!scene)
        return {};
    return Engine::SharedPtr<Dialog>(scene->CreateDialog("game_collection_counter_comp"));
}

TEST(GameCollectionCounter, StartsHiddenAtZeroAndShowsTheCountItIsGiven)
{
    Engine::SharedPtr<Dialog> dialog = ShippedDialog();
    ASSERT_TRUE(dialog);
    GameCollectionCounter counter(dialog.Get());
    // Construction alone has to hide the dialog and write "0"; neither SetVisible nor Reset has
    // run yet.
    EXPECT_FALSE(dialog->IsVisible());
    ASSERT_NE(counter.GetLabel(), nullptr);
    EXPECT_STREQ(counter.GetLabel()->GetText().CStr(), "0");
    counter.SetCount(12);
    EXPECT_STREQ(counter.GetLabel()->GetText().CStr(), "12");
    counter.Reset();
    EXPECT_STREQ(counter.GetLabel()->GetText().CStr(), "0");
}

TEST(GameCollectionCounter, ShownItTakesTheCurrentEventsPictures)
{
    Engine::SharedPtr<Dialog> dialog = ShippedDialog();
    ASSERT_TRUE(dialog);
    // Read before the counter exists, since the counter later changes pictures in this same
    // dialog.
    const uint32_t layoutBackground = Picture(*dialog, "counter_bg");
    const uint32_t layoutCollectible = Picture(*dialog, "image_collectible");
    ASSERT_NE(layoutBackground, 0u);

    WindowlessTestApplication application;
    auto* events = new EventService();
    application.AddComponent(events);
    GameCollectionCounter counter(dialog.Get());

    // No event: the layout's own pictures.
    counter.SetVisible(true);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_FALSE(GameCollectionCounter::IsShownForLevel(false, 50));
    EXPECT_EQ(Picture(*dialog, "counter_bg"), layoutBackground);
    EXPECT_EQ(Picture(*dialog, "image_collectible"), layoutCollectible);

    auto* wanted = new EventProperties();
    wanted->SetEventType("Wanted_Pigs");
    wanted->SetState(EventProperties::kStateActive);
    events->AddEvent(wanted);
    // The counter is already visible, so this repeated call is what must bring in the new event's
    // picture. Only the collectible changes; the background stays the layout's.
    counter.SetVisible(true);
    EXPECT_TRUE(GameCollectionCounter::IsShownForLevel(false, 1));
    EXPECT_EQ(Picture(*dialog, "counter_bg"), layoutBackground);
    EXPECT_EQ(Picture(*dialog, "image_collectible"), GameCollectionCounter::kWantedPigsCollectible);

    // Clears the first event so that the collection event alone decides the pictures and the level
    // rule.
    events->RemoveAllEvents();
    auto* collection = new EventCollectionProperties();
    collection->SetEventType("Collection_Mini");
    collection->SetState(EventProperties::kStateActive);
    collection->collectibleTextureId = 0xFD1C6220;
    collection->counterBackgroundTextureId = 0x41D3E205;
    // Makes 12 the boundary: the table tries 12 itself, 11 just below it, and 40, which is past it
    // but refused because the level is endless.
    collection->SetLevelUnlocked(12);
    events->AddEvent(collection);
    // A collection event's counter: not on an endless level, nor before the event's unlock level.
    const struct {
        bool endless;
        uint32_t reached;
        bool shown;
    } levels[] = {{false, 12, true}, {false, 11, false}, {true, 40, false}};
    for (const auto& level : levels)
        EXPECT_EQ(GameCollectionCounter::IsShownForLevel(level.endless, level.reached), level.shown)
            << level.endless << " " << level.reached;
    counter.SetVisible(true);
    EXPECT_EQ(Picture(*dialog, "counter_bg"), 0x41D3E205u);
    EXPECT_EQ(Picture(*dialog, "image_collectible"), 0xFD1C6220u);

    counter.SetVisible(false);
    EXPECT_FALSE(dialog->IsVisible());
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests
