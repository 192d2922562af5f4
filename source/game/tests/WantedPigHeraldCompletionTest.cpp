/*
 * Runs a WantedPigHeraldCompletion by hand on a pig in a small scene and checks that each call
 * hides the pig first and then calls back, leaving the pig's parent and child alone.
 */
#include "engine/Core/SharedPtr.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/WantedPigHeraldCompletion.h"

#include <gtest/gtest.h>

namespace Kelvane::Fizzgrove {
namespace {

TEST(WantedPigHeraldCompletion, HidesThePigInItsSceneThenHandsBackOncePerFinish)
{
    Engine::SharedPtr<Engine::Node> scene(new Engine::Node());
    auto* pig = new Engine::Node();
    pig->AddChild(new Engine::Node());
    scene->AddChild(pig);
    int handedBack = 0;
    const WantedPigHeraldCompletion step(pig, [&] {
        EXPECT_FALSE(pig->IsVisible()) << "hidden before the loss goes on";
        ++handedBack;
    });
    step();
    EXPECT_EQ(handedBack, 1);
    EXPECT_EQ(pig->GetParent(), scene.Get()) << "the pig stays in the scene";
    EXPECT_TRUE(pig->GetFirstChild()->IsVisible()) << "its children are untouched";
    step();
    EXPECT_EQ(handedBack, 2);

    const WantedPigHeraldCompletion noCallback(pig, nullptr);
    // Shown again first, so that the hidden state below can come only from the step without a
    // callback.
    pig->SetVisible(true);
    noCallback();
    EXPECT_FALSE(pig->IsVisible());
}

} // namespace
} // namespace Kelvane::Fizzgrove
