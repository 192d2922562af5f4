/*
 * Turns a parsed layout into a widget tree. Load reads the file into a GUIScene, Build hands that
 * record to a new Scene and creates its dialogs, and BuildDialog fills a dialog with images,
 * buttons, labels and icons, calling itself for button faces that are dialogs too. Widgets whose
 * language filter fails are left out. The builders write into the layout record as they go, such
 * as start and final positions, so it is working state. Extents and scroll bounds come last
 * because they are measured from the finished children.
 */
#include "source/gui/Scene.h"

#include "engine/Animation/NodeAnimator.h"
#include "engine/Core/Log.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Serialisation/AssetManager.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/gui/WebView.h"
#include "engine/IO/File.h"
#include "engine/Localization/Localization.h"
#include "source/gui/loading/LayoutFile.h"
#include "source/gui/loading/LayoutRules.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

using Engine::Rect;
using Engine::String;
using Engine::Vec2;

namespace {

// Fast at first, slow at the end: _t runs from 0 to 1, and 0.5 already gives _begin plus 0.875 of
// _change.
float EaseOutCubic(float _t, float _begin, float _change)
{
    const float u = 1.0f - _t;
    return _begin + _change * (1.0f - u * u * u);
}

// The mirror of EaseOutCubic, slow at first: _t of 0.5 gives _begin plus 0.125 of _change.
float EaseInCubic(float _t, float _begin, float _change)
{
    return _begin + _change * _t * _t * _t;
}

void AddImages(Dialog* _dialog, GUIDialog& _record)
{
    for (GUIImage& image : _record.images) {
        if (!image.listlanguages.IsVisibleForCurrentLanguage())
            continue;
        image.initialX = image.finalX = image.x;
        image.initialY = image.finalY = image.y;
        const Vec2 scale(image.scaleX, image.scaleY);
        const Vec2 size(image.preferredWidth, image.preferredHeight);
        // An untiled image becomes one widget and is the case that passes on the stretch flag;
        // tiles below are created with it off.
        if (!image.IsTiled()) {
            _dialog->AddWidget(new Image(image.id, Vec2(image.x, image.y), scale, image.source, size, image.flipV,
                                         image.flipH, image.isStretchy));
            continue;
        }
        for (uint16_t row = 0; row < image.NumTileRows; ++row) {
            for (uint16_t column = 0; column < image.NumTileColumns; ++column) {
                // Tiles are laid edge to edge by the preferred size: with x 10 and width 64,
                // column 2 starts at 138.
                const Vec2 position(image.x + float(column) * image.preferredWidth,
                                    image.y + float(row) * image.preferredHeight);
                Image* tile = new Image(image.id, position, scale, image.source, size, image.flipV, image.flipH, false);
                auto* intro = new Engine::NodeAnimator(tile, image.introTime);
                intro->SetTarget(Vec2(image.x, image.y), &EaseOutCubic);
                auto* outro = new Engine::NodeAnimator(tile, image.outroTime);
                outro->SetTarget(Vec2(image.finalX, image.finalY), &EaseInCubic);
                tile->SetAnimators(intro, outro);
                _dialog->AddWidget(tile);
            }
        }
    }
}

void AddTextLabels(Dialog* _dialog, GUIDialog& _record)
{
    for (GUITextLabel& label : _record.textLabels) {
        if (!label.listlanguages.IsVisibleForCurrentLanguage())
            continue;
        label.initialX = label.finalX = label.x;
        label.initialY = label.finalY = label.y;
        // The label keeps the key, so a change of language re-localises it.
        const String key = label.text;
        label.text = Engine::Localization::GetText(key);
        // Any value other than "left" or "right", an empty one included, centres the text.
        const int32_t alignment = label.halign == "left"    ? TextLabel::kLeft
                                  : label.halign == "right" ? TextLabel::kRight
                                                            : TextLabel::kCentre;
        auto* widget = new TextLabel(label.id, label.text, key, TextLabel::kFontIdStyle, alignment);
        widget->SetFont(uint32_t(label.font));
        widget->SetColour(Engine::Colour(label.colorR, label.colorG, label.colorB, label.colorA));
        widget->SetShadowOffset(Vec2(label.dropShadowX, label.dropShadowY));
        widget->SetShadowColour(Engine::Colour(label.dropShadowColorR, label.dropShadowColorG, label.dropShadowColorB,
                                               label.dropShadowColorA));
        widget->SetPosition(Vec2(label.x, label.y));
        _dialog->AddWidget(widget);
    }
}

// The folders an icon's file may lie in. The bundle writes pictures under images/ into a folder
// per scale, so a layout names them without it: the packs' scale is tried first, then the other.
std::vector<String> IconFolders(const String& _dir)
{
    const std::string dir = _dir.CStr();
    const std::string images = "images/";
    // A folder outside images/, or one that begins with images/x and so counts as naming its scale
    // already, is used as it stands.
    if (dir.rfind(images, 0) != 0 || dir.rfind("images/x", 0) == 0)
        return {_dir};
    const int own = Engine::AssetManager::GetAssetScale();
    std::vector<String> folders;
    // With scale 4, "images/shop/" gives "images/x4/shop/" and then "images/x2/shop/"; with scale
    // 2 the order is reversed.
    for (const int scale : {own, own == 4 ? 2 : 4})
        folders.emplace_back((images + "x" + std::to_string(scale) + "/" + dir.substr(images.size())).c_str());
    // The folder as written comes last, so a file in a scale folder wins over it.
    folders.push_back(_dir);
    return folders;
}

// The WebP picture (the file itself when the layout names a .webp, else its copy under "wp/")
// when there is one, else the PNG; empty (logged) when the layout names a file outside the
// content folders.
String IconPath(const GUIImageFileIcon& _icon, const String& _layout, bool& _webP)
{
    _webP = false;
    // This check comes before any path is put together, so a rejected name never reaches the file
    // lookups below.
    if (!IsSafeIconFile(_icon.dir, _icon.file)) {
        Engine::LogError((String("layout ") + _layout + ": icon " + _icon.id + " names an unsafe file " + _icon.dir +
                          _icon.file)
                             .CStr());
        return String();
    }
    // For a file "cake", the name is "cake.webp" when the layout asks for .webp and "wp/cake.webp"
    // otherwise.
    const String webPName = _icon.ext == ".webp" ? _icon.file + ".webp" : String("wp/") + _icon.file + ".webp";
    for (const String& folder : IconFolders(_icon.dir)) {
        const String webP = folder + webPName;
        // The first folder that holds the file decides, so the order from IconFolders is the order
        // of preference.
        if (Engine::File(webP).Exists()) {
            _webP = true;
            return webP;
        }
    }
    // The PNG path is returned without a test that it exists, and with the layout's own folder,
    // not a scale folder.
    return _icon.dir + _icon.file + ".png";
}

void AddIcons(Dialog* _dialog, GUIDialog& _record, const String& _layout)
{
    constexpr int32_t kIconScaleIndex = 3;
    for (GUIImageFileIcon& icon : _record.imageFileIcons) {
        if (!icon.listlanguages.IsVisibleForCurrentLanguage())
            continue;
        // The widget is created even when no path comes back, so the dialog still has a child with
        // this id, position and size.
        auto* widget = new ImageFileIcon(icon.id);
        bool webP = false;
        const String path = IconPath(icon, _layout, webP);
        if (!path.IsEmpty())
            widget->SetFile(path, webP, kIconScaleIndex);
        widget->SetPosition(Vec2(icon.x, icon.y));
        widget->SetSize(Vec2(icon.preferredWidth, icon.preferredHeight));
        widget->SetScale(Engine::Vec3(icon.scaleX, icon.scaleY, 1.0f));
        _dialog->AddWidget(widget);
    }
}

// The bounding box of every child's extents, mapped through the child's transform.
Rect SubtreeBounds(Engine::Node* _node)
{
    Rect bounds{0.0f, 0.0f, 0.0f, 0.0f};
    // The first corner seeds the box. Without this flag the zero start value would pull the origin
    // into the bounds of children that lie away from it.
    bool any = false;
    for (Engine::Node* child = _node->GetFirstChild(); child; child = child->GetNextSibling()) {
        const Rect* box = Engine::RectOf(child->GetExtents());
        if (!box)
            continue;
        const Rect& rect = *box;
        const Engine::Mtx44& local = child->GetLocalMatrix();
        // All four corners are mapped because a rotation or a negative scale can change which one
        // is the smallest: x from 0 to 10 under scale -1 becomes -10 to 0.
        for (const Vec2& corner : {Vec2(rect.minX, rect.minY), Vec2(rect.maxX, rect.minY), Vec2(rect.minX, rect.maxY),
                                   Vec2(rect.maxX, rect.maxY)}) {
            const Vec2 p = local.TransformPoint(corner);
            if (!any) {
                bounds = Rect{p.x, p.y, p.x, p.y};
                any = true;
            }
            bounds = Rect{std::min(bounds.minX, p.x), std::min(bounds.minY, p.y), std::max(bounds.maxX, p.x),
                          std::max(bounds.maxY, p.y)};
        }
    }
    // Still all zeros when no child has rectangular extents; BuildDialog takes that as nothing to
    // set.
    return bounds;
}

} // namespace

Scene* Scene::Load(const String& _path)
{
    // Held by a unique_ptr, so the record is freed on the failure path and handed on to Build on
    // success.
    auto layout = std::make_unique<GUIScene>();
    std::vector<std::string> errors;
    if (!LoadLayoutFile(_path.CStr(), *layout, errors)) {
        for (const std::string& error : errors)
            Engine::LogError(("layout " + error).c_str());
        return nullptr;
    }
    return Build(std::move(layout));
}

Scene* Scene::Build(std::unique_ptr<GUIScene> _layout)
{
    // The reference is to the record, not to the pointer, so it stays valid after the next line
    // moves ownership into the scene.
    GUIScene& layout = *_layout;
    Scene* scene = new Scene(layout.id, std::move(_layout));
    for (GUIDialog& dialog : layout.dialogs) {
        // Composite dialogs serve as button faces and are built inside their buttons, so they get
        // no place of their own in the scene.
        if (dialog.composite || !dialog.listlanguages.IsVisibleForCurrentLanguage())
            continue;
        scene->AddWidget(BuildDialog(dialog, layout));
    }
    return scene;
}

Dialog* Scene::CreateDialog(const std::string& _id)
{
    GUIDialog* dialog = m_layout->FindDialog(_id.c_str());
    // The dialog is built from the record kept in m_layout, and the caller has to attach it.
    return dialog ? BuildDialog(*dialog, *m_layout) : nullptr;
}

Dialog* Scene::BuildDialog(GUIDialog& _dialog, GUIScene& _scene)
{
    // A build from outside starts with an empty chain of faces; the overload below adds to it as
    // it goes deeper.
    std::vector<String> faces;
    return BuildDialog(_dialog, _scene, faces);
}

Dialog* Scene::BuildDialog(GUIDialog& _record, GUIScene& _scene, std::vector<String>& _faces)
{
    const int32_t left = _record.scrollx;
    const int32_t top = _record.scrolly;
    const int32_t right = _record.scrollx + _record.scrollwidth;
    const int32_t bottom = _record.scrolly + _record.scrollheight;
    ScrollPane* pane = nullptr;
    WebView* web = nullptr;
    Dialog* dialog = nullptr;
    // A scrollable record whose four edges are all zero has no view to scroll in, so it falls
    // through to the web view or plain dialog case.
    if (_record.scrollable && (left != 0 || top != 0 || right != 0 || bottom != 0)) {
        dialog = pane = new ScrollPane(_record.id);
        pane->SetViewRect(left, top, right, bottom);
        // Only two axes exist; anything else scrolls vertically.
        pane->SetAxis(_record.scrollaxis == 0 ? ScrollPane::kHorizontal : ScrollPane::kVertical);
    } else if (_record.isWebView) {
        dialog = web = new WebView(_record.id);
        web->SetRect(_record.webX, _record.webY, _record.webX + _record.webWidth, _record.webY + _record.webHeight);
        if (!_record.weburl.IsEmpty())
            web->SetUrl(_record.weburl);
    } else {
        dialog = new Dialog(_record.id);
    }

    AddImages(dialog, _record);

    for (GUIButton& button : _record.buttons) {
        if (!button.listlanguages.IsVisibleForCurrentLanguage())
            continue;
        button.initialX = button.finalX = button.x;
        button.initialY = button.finalY = button.y;
        const Vec2 position(button.x, button.y);
        const Vec2 size(button.preferredWidth, button.preferredHeight);
        // An id that matches no dialog, or one not marked composite, leaves the button with its up
        // and down images.
        GUIDialog* face = button.upGraphicCompositeId.IsEmpty() ? nullptr : _scene.FindDialog(button.upGraphicCompositeId);
        if (face && face->composite &&
            std::find(_faces.begin(), _faces.end(), face->id) != _faces.end()) {
            // A face that names itself would be built forever.
            Engine::LogError((String("layout ") + _scene.id + ": composite face " + face->id +
                              " names itself; button " + button.id + " gets no face")
                                 .CStr());
            face = nullptr;
        }
        Button* widget = nullptr;
        if (face && face->composite) {
            // The id stays listed only while this face is being built. Two buttons side by side
            // can therefore share a face, while a face A holding B that holds A again is stopped.
            _faces.push_back(face->id);
            Dialog* built = BuildDialog(*face, _scene, _faces);
            _faces.pop_back();
            widget = new Button(button.id, position, built, size, button.soundType);
        } else {
            widget = new Button(button.id, position, uint32_t(button.upImage), uint32_t(button.downImage), size,
                                Vec2(1.0f, 1.0f), button.soundType);
        }
        widget->SetTouchPadding(Vec2(button.paddingX, button.paddingY));
        dialog->AddWidget(widget);
    }

    AddTextLabels(dialog, _record);
    AddIcons(dialog, _record, _scene.id);

    if (pane) {
        // The bar texture goes first: SetScrollBar makes a new bar at the origin, and
        // UpdateContentBounds then places it by its size.
        pane->SetScrollBar(uint32_t(_record.scrollBarMiddle));
        pane->UpdateContentBounds();
    } else if (!web) {
        // A web view has its rectangle from the record already, so only a plain dialog is sized
        // from its children. One with no measurable child keeps the extents it has.
        const Rect bounds = SubtreeBounds(dialog);
        if (bounds.maxX - bounds.minX > 0.0f || bounds.maxY - bounds.minY > 0.0f)
            dialog->SetExtents(bounds);
    }
    return dialog;
}

} // namespace Kelvane::Fizzgrove
