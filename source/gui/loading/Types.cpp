/*
 * Fills the layout records from JSON, starting at GUIScene and going down through dialogs to their
 * icons, labels, images and buttons. Each ReadJson asks its scope for fixed keys; problems are
 * recorded in the LayoutReader behind the scope and reading carries on. Numbers and flags absent
 * from the JSON overwrite the initial values of a record, so a missing scaleX ends as 0, not 1.
 * Arrays are appended to, so a record should be fresh when it is read.
 */
#include "source/gui/loading/Types.h"

#include "engine/Localization/Localization.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// Each element is read by a fresh record and appended as a copy.
template <typename T>
void ReadArray(const LayoutReader::Scope& _json, const char* _key, std::vector<T>& _into)
{
    for (const LayoutReader::Scope& element : _json.Array(_key)) {
        T record;
        record.ReadJson(element);
        _into.push_back(record);
    }
}

// Labels, images and buttons share these six keys; icons and dialogs do not read them.
void ReadPlacement(const LayoutReader::Scope& _json, float& _initialX, float& _initialY, float& _introTime,
                   float& _finalX, float& _finalY, float& _outroTime)
{
    _initialX = _json.ReadFloat("initialX");
    _initialY = _json.ReadFloat("initialY");
    _introTime = _json.ReadFloat("introTime");
    _finalX = _json.ReadFloat("finalX");
    _finalY = _json.ReadFloat("finalY");
    _outroTime = _json.ReadFloat("outroTime");
}

} // namespace

void GUISingleLanguage::ReadJson(const LayoutReader::Scope& _json)
{
    lan = _json.ReadString("lan");
}

void GUIListLanguage::ReadJson(const LayoutReader::Scope& _json)
{
    isinclude = _json.ReadBool("isinclude");
    ReadArray(_json, "lan", lan);
}

bool GUIListLanguage::IsVisibleFor(const String& _languageCode) const
{
    bool listed = false;
    for (const GUISingleLanguage& entry : lan) {
        if (entry.lan == _languageCode) {
            listed = true;
            break;
        }
    }
    // With isinclude true a listed language matches; with false an unlisted one does. An absent
    // "listlanguages" reads as false with an empty list, so the element is visible in every
    // language.
    return isinclude == listed;
}

bool GUIListLanguage::IsVisibleForCurrentLanguage() const
{
    return IsVisibleFor(Engine::Localization::GetInstance()->GetCurrentLanguageCode());
}

void GUIImageFileIcon::ReadJson(const LayoutReader::Scope& _json)
{
    ver = _json.ReadUInt16("ver");
    x = _json.ReadFloat("x");
    y = _json.ReadFloat("y");
    preferredWidth = _json.ReadFloat("preferredWidth");
    preferredHeight = _json.ReadFloat("preferredHeight");
    scaleX = _json.ReadFloat("scaleX");
    scaleY = _json.ReadFloat("scaleY");
    flipH = _json.ReadBool("flipH");
    flipV = _json.ReadBool("flipV");
    id = _json.ReadString("id");
    // The two forms name the file with different keys. Strings are required, so reading the keys
    // of the other form would record errors. An absent "ver" reads as 0 and takes the fileName
    // form.
    if (ver > 1) {
        file = _json.ReadString("file");
        dir = _json.ReadString("dir");
        ext = _json.ReadString("ext");
    } else {
        SplitFileName(_json.ReadString("fileName"));
    }
    listlanguages.ReadJson(_json.Object("listlanguages"));
}

void GUIImageFileIcon::SplitFileName(const String& _fileName)
{
    // The later of the two separators wins, so a name that mixes both kinds is split at the last
    // one.
    const int32_t slash = std::max(_fileName.LastIndexOf('/'), _fileName.LastIndexOf('\\'));
    dir = slash < 0 ? String() : _fileName.Substring(0, slash + 1);
    // Without a separator slash is -1, and the substring from 0 is the whole name.
    file = _fileName.Substring(slash + 1);
    // The dot is sought after the folder is cut off, so "v1.2/gift" has no extension. Only the
    // last dot counts: "a/b.tar.gz" gives file "b.tar" and ext ".gz".
    const int32_t dot = file.LastIndexOf('.');
    ext = dot < 0 ? String() : file.Substring(dot);
    if (dot >= 0)
        file = file.Substring(0, dot);
}

void GUITextLabel::ReadJson(const LayoutReader::Scope& _json)
{
    x = _json.ReadFloat("x");
    y = _json.ReadFloat("y");
    ReadPlacement(_json, initialX, initialY, introTime, finalX, finalY, outroTime);
    dropShadowX = _json.ReadFloat("dropShadowX");
    dropShadowY = _json.ReadFloat("dropShadowY");
    // The cast keeps the low 8 bits, so 256 becomes 0 and -1 becomes 255. An absent alpha reads as
    // 0, not the initial 255.
    colorA = uint8_t(_json.ReadInt("colorA"));
    colorR = uint8_t(_json.ReadInt("colorR"));
    colorG = uint8_t(_json.ReadInt("colorG"));
    colorB = uint8_t(_json.ReadInt("colorB"));
    dropShadowColorA = uint8_t(_json.ReadInt("dropShadowColorA"));
    dropShadowColorR = uint8_t(_json.ReadInt("dropShadowColorR"));
    dropShadowColorG = uint8_t(_json.ReadInt("dropShadowColorG"));
    dropShadowColorB = uint8_t(_json.ReadInt("dropShadowColorB"));
    font = _json.ReadInt("font");
    halign = _json.ReadString("halign");
    text = _json.ReadString("text");
    id = _json.ReadString("id");
    listlanguages.ReadJson(_json.Object("listlanguages"));
}

void GUIImage::ReadJson(const LayoutReader::Scope& _json)
{
    x = _json.ReadFloat("x");
    y = _json.ReadFloat("y");
    preferredWidth = _json.ReadFloat("preferredWidth");
    preferredHeight = _json.ReadFloat("preferredHeight");
    ReadPlacement(_json, initialX, initialY, introTime, finalX, finalY, outroTime);
    // Read as unsigned because ids may lie above the signed range.
    source = _json.ReadUInt("source");
    scaleX = _json.ReadFloat("scaleX");
    scaleY = _json.ReadFloat("scaleY");
    NumTileRows = _json.ReadCount("NumTileRows");
    NumTileColumns = _json.ReadCount("NumTileColumns");
    // Every tile is a widget of its own.
    if (IsTiled() && uint32_t(NumTileRows) * NumTileColumns > kMaxTiles) {
        // The product is taken in 32 bits unsigned, as 65535 times 65535 would overflow an int. 64
        // by 64 tiles is exactly 4096 and passes; 65 by 64 is 4160 and is refused.
        _json.Refuse("NumTileColumns", "A tiled image has at most " + std::to_string(kMaxTiles) + " tiles, not " +
                                           std::to_string(uint32_t(NumTileRows) * NumTileColumns));
        // Zero counts make IsTiled false, so the refused image is no longer treated as tiled.
        NumTileRows = NumTileColumns = 0;
    }
    flipH = _json.ReadBool("flipH");
    flipV = _json.ReadBool("flipV");
    isStretchy = _json.ReadBool("isStretchy");
    id = _json.ReadString("id");
    image_src = _json.ReadString("image_src");
    listlanguages.ReadJson(_json.Object("listlanguages"));
}

void GUIButton::ReadJson(const LayoutReader::Scope& _json)
{
    x = _json.ReadFloat("x");
    y = _json.ReadFloat("y");
    preferredWidth = _json.ReadFloat("preferredWidth");
    preferredHeight = _json.ReadFloat("preferredHeight");
    paddingX = _json.ReadFloat("paddingX");
    paddingY = _json.ReadFloat("paddingY");
    ReadPlacement(_json, initialX, initialY, introTime, finalX, finalY, outroTime);
    upImage = _json.ReadInt("upImage");
    downImage = _json.ReadInt("downImage");
    buttonUpIsStretchy = _json.ReadBool("buttonUpIsStretchy");
    buttonDownIsStretchy = _json.ReadBool("buttonDownIsStretchy");
    upImage_src = _json.ReadString("upImage_src");
    downImage_src = _json.ReadString("downImage_src");
    id = _json.ReadString("id");
    upGraphicCompositeId = _json.ReadString("upGraphicCompositeId");
    // Kept as the plain number from the layout, with no range check here.
    soundType = _json.ReadInt("soundType");
    listlanguages.ReadJson(_json.Object("listlanguages"));
}

void GUIDialog::ReadJson(const LayoutReader::Scope& _json)
{
    x = _json.ReadFloat("x");
    y = _json.ReadFloat("y");
    scrollx = _json.ReadInt("scrollx");
    scrolly = _json.ReadInt("scrolly");
    scrollwidth = _json.ReadInt("scrollwidth");
    scrollheight = _json.ReadInt("scrollheight");
    scrollaxis = _json.ReadInt("scrollaxis");
    scrollBarMiddle = _json.ReadInt("scrollBarMiddle");
    webX = _json.ReadInt("webX");
    webY = _json.ReadInt("webY");
    webWidth = _json.ReadInt("webWidth");
    webHeight = _json.ReadInt("webHeight");
    composite = _json.ReadBool("composite");
    scrollable = _json.ReadBool("scrollable");
    isWebView = _json.ReadBool("isWebView");
    webtransparent = _json.ReadBool("webtransparent");
    // Required like any string: a dialog that is not a web view still needs "weburl", or an error
    // is recorded.
    weburl = _json.ReadString("weburl");
    id = _json.ReadString("id");
    // These arrays keep the order of the file within each kind, but the order between kinds, say a
    // label before an image, is not kept.
    ReadArray(_json, "imageFileIcons", imageFileIcons);
    ReadArray(_json, "textLabels", textLabels);
    ReadArray(_json, "images", images);
    ReadArray(_json, "buttons", buttons);
    listlanguages.ReadJson(_json.Object("listlanguages"));
}

void GUIScene::ReadJson(const LayoutReader::Scope& _json)
{
    id = _json.ReadString("id");
    ReadArray(_json, "dialogs", dialogs);
}

// The result points into dialogs, so adding or removing dialogs can leave it dangling.
GUIDialog* GUIScene::FindDialog(const String& _id)
{
    for (GUIDialog& dialog : dialogs) {
        if (dialog.id == _id)
            return &dialog;
    }
    return nullptr;
}

} // namespace Kelvane::Fizzgrove
