/*
 * Gives a Spine test a current draw queue of its own and real asset files in temporary folders, so
 * that loading runs on real bytes. SetUp turns a JSON description into .skel and .atlas files with
 * the content tools and adds a white WebP page; TearDown takes back the global queue pointer and
 * the scratch storage. WriteSkeleton and WriteFile put their files below m_folders, so they work
 * only once SetUp has made it. The positions, sizes and animation order in HeroJson are what the
 * tests calculate from.
 */
#include "engine/Spine/tests/SpineFixture.h"

#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "engine/Serialisation/AssetManager.h"
#include "tools/content/ImageFiles.h"
#include "tools/skeletal/JsonSource.h"
#include "tools/skeletal/SkeletalWriter.h"

namespace Kelvane::Engine::Testing {

void SpineFixture::SetUp()
{
    // A fatal assertion leaves only the function it stands in, so a fixture that extends SetUp has
    // to ask HasFatalFailure() before going on.
    ASSERT_NE(GetHeadlessView(), nullptr) << "no offscreen GL context on this machine";
    DrawCall::ResetScratch();
    DrawCallQueue::SetCurrent(&m_queue);
    // The scale chosen here has to agree with the x2 folder the page is written to below, or the
    // texture is not found.
    AssetManager::ChooseAssetScale(640);
    m_folders = std::make_unique<TempFolders>();
    WriteSkeleton(HeroJson());
    Tools::Image page(128, 64, 4);
    for (uint8_t& byte : page.pixels)
        byte = 255;
    std::vector<uint8_t> webp;
    std::string error;
    ASSERT_TRUE(Tools::EncodeWebP(page, webp, error)) << error;
    WriteFile("spine_assets/wp/x2/hero.webp", std::string(webp.begin(), webp.end()));
}

void SpineFixture::TearDown()
{
    // m_queue dies with the fixture, so the global pointer to it has to go first.
    DrawCallQueue::SetCurrent(nullptr);
    DrawCall::ResetScratch();
}

std::string SpineFixture::HeroJson()
{
    // Animations are played by their index in this list, and slots[0] and bones[2] are read by
    // position, so new entries belong at the end.
    return R"({
  "name": "hero",
  "atlas": [{"file": "hero.png", "width": 128, "height": 64, "regions": [
    {"name": "body", "x": 0, "y": 0, "width": 64, "height": 32},
    {"name": "arm", "x": 64, "y": 0, "width": 32, "height": 32},
    {"name": "hat", "x": 96, "y": 32, "width": 32, "height": 16}]}],
  "bones": [
    {"name": "root"},
    {"name": "upper", "parent": "root", "x": 10, "rotation": 90},
    {"name": "lower", "parent": "upper", "x": 20, "scaleX": 2}],
  "slots": [
    {"name": "body", "bone": "root", "attachment": "body"},
    {"name": "arm", "bone": "lower", "blend": "additive", "attachment": "arm"},
    {"name": "hat", "bone": "upper"}],
  "skins": [
    {"name": "default", "attachments": [
      {"slot": "body", "name": "body", "width": 64, "height": 32},
      {"slot": "arm", "name": "arm", "type": "mesh",
       "vertices": [0, 0, 10, 0, 10, 5, 0, 5], "uvs": [0, 1, 1, 1, 1, 0, 0, 0],
       "triangles": [0, 1, 2, 0, 2, 3]},
      {"slot": "hat", "name": "hat", "width": 32, "height": 16}]},
    {"name": "red", "attachments": [{"slot": "hat", "name": "hat", "width": 64, "height": 16}]}],
  "animations": [
    {"name": "walk", "duration": 1, "timelines": [
      {"kind": "rotate", "bone": "upper", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 90}]}]},
    {"name": "rotate", "duration": 0.5, "timelines": [
      {"kind": "rotate", "bone": "root", "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 180}]}]},
    {"name": "idle", "duration": 2, "timelines": [
      {"kind": "scale", "bone": "lower", "keys": [{"time": 0, "x": 1, "y": 1}, {"time": 2, "x": 3, "y": 1}]}]}]
})";
}

void SpineFixture::WriteSkeleton(const std::string& _json)
{
    skeletal::tools::SkeletonSource source;
    std::string error;
    ASSERT_TRUE(skeletal::tools::ReadJsonSource(_json, source, error)) << error;
    WriteFile("spine_assets/" + source.name + ".skel", skeletal::tools::WriteSkel(source));
    WriteFile("spine_assets/" + source.name + ".atlas", skeletal::tools::WriteAtlas(source.atlas));
}

void SpineFixture::WriteFile(const std::string& _path, const std::string& _bytes)
{
    TempFolders::Put(m_folders->Documents() / _path, _bytes);
}

} // namespace Kelvane::Engine::Testing
