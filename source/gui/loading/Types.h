#pragma once
#include <vector>
#include "engine/Core/String.h"
#include "source/gui/loading/LayoutReader.h"

#include <cstdint>

// The plain records a screen layout ("screen_<name>.json") is read into. They
// only hold data; the scene builder makes widgets from them. Each reads every
// one of its keys on ReadJson, present or not (absent numbers read as 0).
namespace Kelvane::Fizzgrove {

using Engine::String;

struct GUISingleLanguage {
    String lan;

    void ReadJson(const LayoutReader::Scope& _json);
};

// Built only for the listed languages (isinclude), or for all but them.
struct GUIListLanguage {
    bool isinclude = false;
    std::vector<GUISingleLanguage> lan;

    void ReadJson(const LayoutReader::Scope& _json);
    bool IsVisibleFor(const String& _languageCode) const;
    bool IsVisibleForCurrentLanguage() const;
};

struct GUIImageFileIcon {
    uint16_t ver = 1;
    float x = 0.0f, y = 0.0f;
    float preferredWidth = 0.0f, preferredHeight = 0.0f;
    float scaleX = 1.0f, scaleY = 1.0f;
    bool flipH = false, flipV = false;
    String id;
    String file, dir, ext;
    GUIListLanguage listlanguages;

    void ReadJson(const LayoutReader::Scope& _json);
    // "icons/gift.png" gives dir "icons/", file "gift", ext ".png".
    void SplitFileName(const String& _fileName);
};

struct GUITextLabel {
    float x = 0.0f, y = 0.0f;
    float initialX = 0.0f, initialY = 0.0f, introTime = 0.0f, finalX = 0.0f, finalY = 0.0f, outroTime = 0.0f;
    float dropShadowX = 0.0f, dropShadowY = 0.0f;
    uint8_t colorA = 255, colorR = 255, colorG = 255, colorB = 255;
    uint8_t dropShadowColorA = 255, dropShadowColorR = 128, dropShadowColorG = 128, dropShadowColorB = 128;
    int32_t font = 0;
    String halign;
    String text;
    String id;
    GUIListLanguage listlanguages;

    void ReadJson(const LayoutReader::Scope& _json);
};

struct GUIImage {
    // A tiled image with more tiles than this is an error of its layout.
    static constexpr uint32_t kMaxTiles = 4096;

    float x = 0.0f, y = 0.0f;
    float preferredWidth = 0.0f, preferredHeight = 0.0f;
    float initialX = 0.0f, initialY = 0.0f, introTime = 0.0f, finalX = 0.0f, finalY = 0.0f, outroTime = 0.0f;
    uint32_t source = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    uint16_t NumTileRows = 0, NumTileColumns = 0;
    bool flipH = false, flipV = false;
    bool isStretchy = false;
    String id;
    String image_src;
    GUIListLanguage listlanguages;

    void ReadJson(const LayoutReader::Scope& _json);
    bool IsTiled() const { return NumTileRows != 0 && NumTileColumns != 0; }
};

struct GUIButton {
    float x = 0.0f, y = 0.0f;
    float preferredWidth = 0.0f, preferredHeight = 0.0f;
    float paddingX = 0.0f, paddingY = 0.0f;
    float initialX = 0.0f, initialY = 0.0f, introTime = 0.0f, finalX = 0.0f, finalY = 0.0f, outroTime = 0.0f;
    int32_t upImage = 0, downImage = 0;
    bool buttonUpIsStretchy = false, buttonDownIsStretchy = false;
    String upImage_src, downImage_src;
    String id;
    String upGraphicCompositeId;
    int32_t soundType = 0;
    GUIListLanguage listlanguages;

    void ReadJson(const LayoutReader::Scope& _json);
};

struct GUIDialog {
    float x = 0.0f, y = 0.0f;
    int32_t scrollx = 0, scrolly = 0, scrollwidth = 0, scrollheight = 0;
    int32_t scrollaxis = 1;
    int32_t scrollBarMiddle = 0;
    int32_t webX = 0, webY = 0, webWidth = 0, webHeight = 0;
    bool composite = false;
    bool scrollable = false;
    bool isWebView = false;
    bool webtransparent = false;
    String weburl;
    String id;
    std::vector<GUIImageFileIcon> imageFileIcons;
    std::vector<GUITextLabel> textLabels;
    std::vector<GUIImage> images;
    std::vector<GUIButton> buttons;
    GUIListLanguage listlanguages;

    void ReadJson(const LayoutReader::Scope& _json);
};

// The root object of a layout file.
struct GUIScene {
    String id;
    std::vector<GUIDialog> dialogs;

    void ReadJson(const LayoutReader::Scope& _json);
    // The first dialog of that id in file order; null when none.
    GUIDialog* FindDialog(const String& _id);
};

} // namespace Kelvane::Fizzgrove
