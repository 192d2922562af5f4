/*
 * Plays the credits as a moving strip inside a scroll pane. Loading reads the JSON file into
 * formats and entries, then fills the view; after that each update moves the content node up, adds
 * the next entry near the bottom and drops those past the top. Two values drive it: the scroll
 * position, which runs from zero into the negative, and the cursor, the height in the content node
 * where the next entry goes. When the scroll overtakes the cursor, the strip starts over. Music
 * and fonts taken for the showing are given back when the layout unloads.
 */
#include "source/screens/Settings/CreditsScreen.h"

#include "crosslane/Hivelet/Player.h"
#include "crosslane/Hivelet/SessionService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Core/Class.h"
#include "engine/Core/Log.h"
#include "engine/IO/FileUtils.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/audio/AudioManager.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/HudSection.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/maphud/Hud.h"
#include "source/state/LocalDataStore.h"

#include <json/json.h>

#include <cmath>
#include <memory>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(CreditsScreen);

namespace {

constexpr int32_t kCreditsTrack = 1;
constexpr int32_t kEnglish = 0;
// The first entry starts this far down the view; after a loop it comes up from further below.
constexpr float kFirstCursorY = 50.0f;
constexpr float kLoopCursorY = 600.0f;
// How far above and below the view entries are kept.
constexpr float kWindowAbove = 50.0f;
constexpr float kWindowBelow = 100.0f;
constexpr float kContentReach = 1.0e6f;

// A string member, else _default: a value of another type counts as absent.
Engine::String Text(const Json::Value& _object, const char* _key, const char* _default)
{
    // In jsoncpp, a const lookup gives null for a missing key but is an error on a value such as a
    // number, hence the object test. A credits entry that is no object therefore still counts,
    // with "name" as both format and text.
    const Json::Value& value = _object.isObject() ? _object[_key] : Json::Value::nullSingleton();
    return value.isString() ? Engine::String(value.asCString()) : Engine::String(_default);
}

// Looks at the stored type because jsoncpp's isInt() also accepts a real without a fraction: 40
// passes here, 40.0 does not.
bool IsWhole(const Json::Value& _value)
{
    return _value.type() == Json::intValue || _value.type() == Json::uintValue;
}

} // namespace

CreditsScreen::Credits CreditsScreen::ReadCredits(const Json::Value& _root)
{
    Credits credits;
    if (!_root.isObject())
        return credits;
    const Json::Value& formats = _root["composite_formats"];
    if (formats.isArray() || formats.isObject()) {
        // jsoncpp iterates the members of an object like the elements of an array. The member
        // names are not used; the id comes from the record itself.
        for (const Json::Value& record : formats) {
            if (!record.isObject())
                continue;
            CreditSectionFormat format;
            format.id = Text(record, "id", "ID");
            if (record["is_image"].isBool())
                format.isImage = record["is_image"].asBool();
            // Written with a fraction or an exponent only: a whole number is no scale.
            if (record["scale"].type() == Json::realValue)
                format.scale = record["scale"].asFloat();
            // isInt() adds the range check that asInt() needs: 3000000000 is whole but does not
            // fit, so the offset stays 0.
            if (IsWhole(record["y_before_offset"]) && record["y_before_offset"].isInt())
                format.yBefore = float(record["y_before_offset"].asInt());
            if (IsWhole(record["y_after_offset"]) && record["y_after_offset"].isInt())
                format.yAfter = float(record["y_after_offset"].asInt());
            credits.formats.emplace(format.id, format);
        }
    }
    if (_root["scrolling_speed"].type() == Json::realValue)
        credits.scrollSpeed = _root["scrolling_speed"].asFloat();
    const Json::Value& entries = _root["credits"];
    if (entries.isArray()) {
        for (const Json::Value& record : entries)
            credits.entries.push_back(Entry{Text(record, "format", "name"), Text(record, "text", "name")});
    }
    return credits;
}

CreditsScreen::CreditsScreen() : GUIScreen(kLayoutName, uint32_t(kScreenId), 0) {}

// The layout goes before the fonts its labels use. Unloading here, while the object is still a
// CreditsScreen, also lets virtual calls reach this class's overrides, which they no longer do
// from the base destructor.
CreditsScreen::~CreditsScreen()
{
    UnloadLayout();
    ReleaseEnglishFonts();
}

void CreditsScreen::OnLayoutRequested()
{
    // The credits are English in every language: before the layout's labels are built, the
    // Latin fonts come in where the language has fonts of its own.
    const int32_t language = LocalDataStore::GetInstance().GetLanguage();
    // The flag keeps the load and its release paired, however often a layout is requested. A
    // language that shares the English font file needs nothing extra.
    if (!m_EnglishFontsLoaded && !IsLayoutRequested()
        && Engine::Localization::GetFontsFileName(language) != Engine::Localization::GetFontsFileName(kEnglish)) {
        GameHelper::LoadResourcePack(Engine::Localization::GetFontPackId(kEnglish));
        Engine::Localization::LoadLanguageFonts(kEnglish, false);
        m_EnglishFontsLoaded = true;
    }
    GUIScreen::OnLayoutRequested();
}

// Releases in the reverse order of loading, fonts before their pack. The flag makes a second call
// do nothing, so both the unload and the destructor can call it.
void CreditsScreen::ReleaseEnglishFonts()
{
    if (!m_EnglishFontsLoaded)
        return;
    Engine::Localization::UnloadLanguageFonts(kEnglish, false);
    GameHelper::UnloadResourcePack(Engine::Localization::GetFontPackId(kEnglish));
    m_EnglishFontsLoaded = false;
}

void CreditsScreen::OnLayoutLoaded()
{
    AudioManager::GetInstance().PlayMusic(kCreditsTrack);
    Scene* root = GetLayout();
    auto* background = dynamic_cast<Dialog*>(root->FindWidget("background"));
    m_BackButton = background != nullptr ? dynamic_cast<Button*>(background->FindWidget("backButton")) : nullptr;
    if (m_BackButton != nullptr)
        m_BackButton->m_clickSignal.Connect({this, &CreditsScreen::OnBackClicked});
    else
        Engine::LogError((std::string(kLayoutName) + ": no \"backButton\" in \"background\"").c_str());
    // The web view is kept, not shown.
    if (auto* web = dynamic_cast<Dialog*>(root->FindWidget("webView"))) {
        // The shared pointer takes hold first, so the dialog still has an owner when the root lets
        // go of it.
        m_WebView = web;
        root->RemoveChild(web);
    }
    if (background != nullptr) {
        if (auto* version = dynamic_cast<TextLabel*>(background->FindWidget("text_version_number")))
            version->SetText(Engine::String(("Ver: " + GameHelper::GetAppVersionText()).c_str()), false);
        if (auto* customer = dynamic_cast<TextLabel*>(background->FindWidget("customer_id_label"))) {
            Engine::String text = Engine::Localization::GetText("Customer ID") + ": ";
            auto* session = Crosslane_Legacy::ServiceManager::GetInstance()
                                ->GetService<Crosslane_Legacy::Hivelet::SessionService>();
            const std::string id = session != nullptr ? session->GetCurrentPlayer().GetId() : std::string();
            text += id.c_str();
            customer->SetText(text, false);
            // A player never signed in has no id: a caption with nothing after it reads as broken.
            customer->SetVisible(!id.empty());
        }
    }
    m_CreditsView = dynamic_cast<ScrollPane*>(root->FindWidget("creditsView"));
    if (m_CreditsView == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no scroll pane \"creditsView\"").c_str());
        return;
    }
    m_CreditsView->SetScrollBarVisible(false);
    m_CreditsView->SetActive(false);
    m_Content = new Engine::Node();
    // The pane draws the children whose extents reach into its view: the entries' node
    // reaches along the whole scroll.
    m_Content->SetExtents(Engine::Rect{-kContentReach, -kContentReach, kContentReach, kContentReach});
    m_CreditsView->AddChild(m_Content);
    m_Content->SetPosition(Engine::Vec2(0.0f, 0.0f));
    m_ScrollPosition = Engine::Vec3(0.0f, 0.0f, 0.0f);

    char* text = nullptr;
    size_t size = 0;
    if (!Engine::FileUtils::ReadTextFile(kCreditsFile, text, size)) {
        Engine::LogError((std::string(kCreditsFile) + ": cannot be read; the credits stay empty").c_str());
        return;
    }
    Json::Value document;
    std::string error;
    const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    const bool parsed = reader->parse(text, text + size, &document, &error);
    // Freed before the result is looked at, so the failure path releases it too; the parsed
    // document keeps its own copies of the strings.
    delete[] text;
    if (!parsed) {
        Engine::LogError((std::string(kCreditsFile) + ": not valid JSON: " + error).c_str());
        return;
    }
    m_Credits = ReadCredits(document);
    m_ScrollSpeed = m_Credits.scrollSpeed;
    m_NextEntry = 0;
    m_ViewWidth = m_CreditsView->GetViewWidth();
    m_ViewHeight = m_CreditsView->GetViewHeight();
    m_Cursor = Engine::Vec3(m_ViewWidth / 2.0f, kFirstCursorY, 0.0f);
    // Fills the first view in one go. With a view 800 high and entries spaced 40 before and 60
    // after, the cursor steps from 50 to 150 and on to 850, where the window ends: eight entries.
    // The count check ends the loop when entries run out, or when their offsets never move the
    // cursor.
    while (IsInWindow(m_Cursor.y) && m_NextEntry < int32_t(m_Credits.entries.size()))
        AddNextEntry();
    // Set only once everything has loaded: after an early return above, UpdateScreen leaves the
    // screen still.
    m_IsScrolling = true;
}

// Tests a height in the content node against the visible stretch plus a margin. The lower bound is
// counted from the raised top: with a view 800 high and 300 scrolled, the window runs from 250 to
// 1150, which is 50 beyond the view at either end. Both bounds are exclusive.
bool CreditsScreen::IsInWindow(float _y) const
{
    const float top = std::fabs(m_ScrollPosition.y) - kWindowAbove;
    return top < _y && _y < top + m_ViewHeight + kWindowBelow;
}

// The index moves on even when AddEntry skips the entry, so an unknown format cannot hold up those
// behind it.
void CreditsScreen::AddNextEntry()
{
    if (m_NextEntry >= int32_t(m_Credits.entries.size()))
        return;
    AddEntry(m_Credits.entries[size_t(m_NextEntry)]);
    ++m_NextEntry;
}

// Builds the dialog named after the format, "title_composite" for "title", and hands it to Place.
// An entry with no known format or no such dialog is left out and takes up no space, since only
// Place moves the cursor.
void CreditsScreen::AddEntry(const Entry& _entry)
{
    const auto found = m_Credits.formats.find(_entry.format);
    if (found == m_Credits.formats.end())
        return;
    const CreditSectionFormat& format = found->second;
    Dialog* dialog = GetLayout()->CreateDialog((std::string(format.id.CStr()) + "_composite"));
    if (dialog == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no dialog \"" + format.id.CStr() + "_composite\"").c_str());
        return;
    }
    if (format.isImage) {
        dialog->SetScale(format.scale);
        // The image becomes the entry's origin; its decorations keep their place beside it.
        Widget* image = dialog->FindWidget("image");
        // Read before the loop, which moves the image itself. With the image at (30, 20), a
        // decoration at (50, 25) ends at (20, 5). Without an image the offset is zero and the
        // children stay put.
        const Engine::Vec2 offset = image != nullptr ? HudSection::PositionOf(image) : Engine::Vec2(0.0f, 0.0f);
        for (Engine::Node* child = dialog->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
            if (child == image)
                child->SetPosition(Engine::Vec2(0.0f, 0.0f));
            else
                child->SetPosition(HudSection::PositionOf(child) - offset);
        }
    } else if (auto* label = dynamic_cast<TextLabel*>(dialog->FindWidget("text"))) {
        label->SetScale(format.scale);
        label->SetPosition(Engine::Vec2(0.0f, 0.0f));
        label->SetText(_entry.text, false);
    }
    Place(dialog, format);
}

// From a cursor at 50, an entry with 40 before and 60 after sits at 90 and leaves the cursor at
// 150.
void CreditsScreen::Place(Dialog* _dialog, const CreditSectionFormat& _format)
{
    // The entry's own height does not move the cursor: the offsets space the entries.
    m_Cursor.y += _format.yBefore;
    m_Content->AddChild(_dialog);
    _dialog->SetPosition(Engine::Vec2(m_Cursor.x, m_Cursor.y));
    m_Cursor.y += _format.yAfter;
}

// Removes entries whose origin has passed the top margin: at 300 scrolled, one at 250 goes and one
// at 260 stays. The first test spares entries that are outside the window because they are still
// below it.
void CreditsScreen::RemoveScrolledOff()
{
    const float scrolled = std::fabs(m_ScrollPosition.y);
    Engine::Node* child = m_Content->GetFirstChild();
    while (child != nullptr) {
        // Taken before the removal, after which the child may no longer lead to its sibling.
        Engine::Node* next = child->GetNextSibling();
        const float y = HudSection::PositionOf(child).y;
        if (y < scrolled && !IsInWindow(y))
            m_Content->RemoveChild(child);
        child = next;
    }
}

// Empties the strip and puts scroll, index and cursor back together; resetting only some of them
// would place entries at heights that no longer match the scroll. Later updates add the rest, one
// at a time.
void CreditsScreen::Restart()
{
    m_Content->RemoveAllChildren();
    m_ScrollPosition = Engine::Vec3(0.0f, 0.0f, 0.0f);
    m_Content->SetPosition(Engine::Vec2(0.0f, 0.0f));
    m_NextEntry = 0;
    m_Cursor = Engine::Vec3(m_ViewWidth / 2.0f, kLoopCursorY, 0.0f);
    AddNextEntry();
}

void CreditsScreen::UpdateScreen(uint32_t _frameTime)
{
    if (!m_IsScrolling || m_Content == nullptr)
        return;
    // At a speed of 0.05, a frame time of 16 moves the strip by 0.8.
    m_ScrollPosition.y -= float(_frameTime) * m_ScrollSpeed;
    m_Content->SetPosition(Engine::Vec2(m_ScrollPosition.x, m_ScrollPosition.y));
    if (IsInWindow(m_Cursor.y)) {
        AddNextEntry();
        RemoveScrolledOff();
    }
    // Once the last entry is in, the cursor stays at the end of the strip, so the loop begins when
    // that point passes the top of the view.
    if (m_Cursor.y < std::fabs(m_ScrollPosition.y))
        Restart();
}

// Clears what the showing built up. The null content node and the cleared flag stop UpdateScreen,
// and the credits are dropped because the next load reads them again.
void CreditsScreen::OnLayoutUnloaded()
{
    if (m_BackButton != nullptr)
        m_BackButton->m_clickSignal.Disconnect({this, &CreditsScreen::OnBackClicked});
    m_BackButton = nullptr;
    AudioManager::GetInstance().PlayPreviousMusic();
    m_Credits = Credits{};
    m_WebView = nullptr;
    m_CreditsView = nullptr;
    m_Content = nullptr;
    m_IsScrolling = false;
    m_OnClosed = nullptr;
    ReleaseEnglishFonts();
}

void CreditsScreen::OnTransitionOutStarted()
{
    GUIScreen::OnTransitionOutStarted();
    if (m_OnClosed)
        m_OnClosed();
}

void CreditsScreen::OnBackClicked(const Engine::String& /*_button*/)
{
    OnBack(Engine::String::Empty);
}

void CreditsScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen(true);
}

} // namespace Kelvane::Fizzgrove
