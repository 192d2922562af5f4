#pragma once
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/IO/tests/TempFolders.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Serialisation/AssetManager.h"
#include "tools/content/PackWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace Kelvane::Engine::Testing {

// The shared offscreen view with a queue of its own and an asset manager that
// reads textures and regions, set as the one the drawers look regions up in.
class DrawerFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the pack as the base name's file for this screen and loads it.
    void LoadPack(const char* _name, const Tools::PackWriter& _writer);
    // Clears to black, renders the node, flushes the queue.
    void DrawFrame(Node& _node);

    AssetManager m_manager;
    std::unique_ptr<TempFolders> m_folders;
    DrawCallQueue m_queue;
};

} // namespace Kelvane::Engine::Testing
