/*
 * Reads the bytes as layout text into a GUIScene, builds a Scene from it, runs one update and one
 * prepare pass over the tree, and then creates every dialog a second time by its id. Text that
 * does not read, or a layout that gives no scene, ends the run without a finding.
 */
#include "source/gui/Scene.h"
#include "source/gui/loading/LayoutFile.h"
#include "tools/fuzz/FuzzTargets.h"

#include <memory>
#include <string>

namespace Kelvane::Tools {

int FuzzLayout(const uint8_t* _data, size_t _size)
{
    using namespace Kelvane::Fizzgrove;
    auto layout = std::make_unique<GUIScene>();
    std::vector<std::string> errors;
    if (!ReadLayoutText(reinterpret_cast<const char*>(_data), _size, "fuzz", *layout, errors))
        return 0;
    // The ids are copied out first because the build below takes the layout over, and it cannot be
    // read here afterwards.
    std::vector<std::string> ids;
    for (const GUIDialog& dialog : layout->dialogs)
        ids.emplace_back(dialog.id.CStr());
    Engine::SharedPtr<Scene> scene(Scene::Build(std::move(layout)));
    if (scene.Get() == nullptr)
        return 0;
    scene->UpdateTree();
    scene->PrepareTree();
    // Dialogs built again on demand start from the records the first build changed.
    for (const std::string& id : ids)
        Engine::SharedPtr<Dialog>(scene->CreateDialog(id));
    return 0;
}

std::vector<std::vector<uint8_t>> LayoutSeeds()
{
    // The button names the composite dialog "face", which comes later in the list, so the seed
    // covers a forward reference besides a tile grid, a scrolling list and a web view.
    const std::string text = R"({"id": "seed", "dialogs": [
    {"id": "main", "weburl": "", "x": 100, "y": 20,
     "images": [{"id": "tile", "image_src": "", "x": 20, "y": 30, "preferredWidth": 10, "preferredHeight": 5,
                 "NumTileRows": 2, "NumTileColumns": 3, "scaleX": 1, "scaleY": 1, "introTime": 0.5}],
     "buttons": [{"id": "fancy", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": "face",
                  "x": 300, "y": 400, "preferredWidth": 50, "preferredHeight": 20, "soundType": 1}],
     "textLabels": [{"id": "title", "text": "Play Now", "font": 77, "halign": "right", "x": 40, "y": 50}],
     "imageFileIcons": [{"id": "gift", "ver": 2, "dir": "icons/", "file": "gift", "ext": ".png", "x": 5, "y": 6}]},
    {"id": "face", "weburl": "", "composite": true,
     "images": [{"id": "face_bg", "image_src": "", "x": 100, "y": 40, "preferredWidth": 200, "preferredHeight": 80}]},
    {"id": "list", "weburl": "", "scrollable": true, "scrollaxis": 1, "scrolly": 100, "scrollwidth": 300,
     "scrollheight": 400, "listlanguages": {"isinclude": false, "lan": [{"lan": "jp"}]}},
    {"id": "web", "weburl": "https://example.org", "isWebView": true, "webX": 5, "webY": 6, "webWidth": 7,
     "webHeight": 8}]})";
    return {std::vector<uint8_t>(text.begin(), text.end())};
}

} // namespace Kelvane::Tools
