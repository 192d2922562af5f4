/*
 * Keeps the chain of presented ad controllers and checks the addresses and commands that ads hand
 * over. The chain starts at one root controller, whose layer comes from the application's hook,
 * and is linked both ways through m_presented and m_presenting. Presenting adds a controller at
 * the top end; dismissing takes down everything above a controller before the controller itself.
 * The hook has to be set before anything can be presented. The text helpers keep no state.
 */
#include "zcs/ads/AdsUtils.h"

#include "platform/device/Device.h"
#include "platform/webview/WebViewWindow.h"
#include "tarnel/modules/io/StorageRoots.h"
#include "tarnel/modules/lang/Log.h"
#include "zcs/ads/ViewController.h"
#include "zcs/ads/ViewUtils.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace zcs::ads {

namespace {

constexpr const char* kUtilsTag = "Ads/AdsUtils";
constexpr float kPadShortSide = 768.0f;

// A static inside the function is built at first use, so the hook can be set or read from other
// static initialisers regardless of their order. The same goes for the label hooks and the root
// controller.
std::function<Kelvane::Engine::Node*()>& rootHook()
{
    static std::function<Kelvane::Engine::Node*()> hook;
    return hook;
}

AdsUtils::LabelHooks& labelHooks()
{
    static AdsUtils::LabelHooks hooks;
    return hooks;
}

ViewController& rootController()
{
    static ViewController root;
    return root;
}

std::string lowerCase(std::string _text)
{
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char may hold for non-ASCII bytes.
    std::transform(_text.begin(), _text.end(), _text.begin(), [](unsigned char _c) { return std::tolower(_c); });
    return _text;
}

// An absolute path inside the content cache folder, normalised; empty otherwise.
std::string cachedFile(const std::string& _path)
{
    namespace fs = std::filesystem;
    // Both paths are normalised as text before they are compared, so ".." steps are resolved first
    // and the file need not exist. With the folder /c/ads, "/c/ads/a/../b.png" becomes
    // "/c/ads/b.png", while "/c/ads/../x" becomes "/c/x".
    const fs::path folder = (fs::path(io::getCachePath()) / kContentCacheFolder).lexically_normal();
    const fs::path file = fs::path(_path).lexically_normal();
    if (!file.is_absolute() || !folder.is_absolute())
        return {};
    const fs::path inside = file.lexically_relative(folder);
    // A relative path that starts with ".." leaves the folder, "." is the folder itself, and an
    // empty one means no relation could be found.
    if (inside.empty() || *inside.begin() == ".." || inside == ".")
        return {};
    return file.string();
}

} // namespace

void AdsUtils::setRootLayerHook(std::function<Kelvane::Engine::Node*()> _hook)
{
    // What was presented over the old root goes, and the root lets its screen go.
    ViewController& root = rootController();
    // The root has no presenter, so this call takes down just the chain above it. That clears the
    // root's m_presented, and the next getRootViewController() asks the new hook.
    dismissViewController(&root, false);
    root.setLayer(nullptr);
    rootHook() = std::move(_hook);
}

void AdsUtils::setLabelHooks(LabelHooks _hooks)
{
    labelHooks() = std::move(_hooks);
}

const AdsUtils::LabelHooks& AdsUtils::getLabelHooks()
{
    return labelHooks();
}

ViewController* AdsUtils::getRootViewController()
{
    ViewController& root = rootController();
    // While an ad is presented it stays on the layer it was presented on.
    if (root.m_presented == nullptr)
        root.setLayer(rootHook() ? rootHook()() : nullptr);
    // A root without a layer is given out as null, so callers need a single check for a missing
    // hook and a missing layer.
    return root.getLayer() != nullptr ? &root : nullptr;
}

ViewController* AdsUtils::getCurrentViewController()
{
    ViewController* current = getRootViewController();
    while (current != nullptr && current->m_presented != nullptr)
        current = current->m_presented;
    return current;
}

ViewController* AdsUtils::getPresentedViewController(const ViewController* _controller)
{
    return _controller != nullptr ? _controller->m_presented : nullptr;
}

bool AdsUtils::presentViewController(ViewController* _controller, bool)
{
    // A controller that is already in the chain must not be linked again, or its old presenter
    // would keep pointing at it.
    if (_controller == nullptr || _controller->isPresented()) {
        TARNEL_LOG(kUtilsTag, lang::log::Error, "Nothing to present, or it is presented already");
        return false;
    }
    ViewController* parent = getCurrentViewController();
    // A topmost controller without a layer of its own cannot carry another one.
    if (parent == nullptr || parent->getLayer() == nullptr) {
        TARNEL_LOG(kUtilsTag, lang::log::Error, "No screen to present the ad on");
        return false;
    }
    // Both links are set before viewDidAppear(), so code run from there already finds this
    // controller as the current one.
    parent->m_presented = _controller;
    _controller->m_presenting = parent;
    if (Kelvane::Engine::Node* layer = _controller->getLayer())
        parent->getLayer()->AddChild(layer);
    if (Kelvane::Platform::WebViewWindow* page = _controller->getPage()) {
        page->SetAlpha(1.0);
        page->BringToFront();
    }
    _controller->viewDidAppear();
    return true;
}

void AdsUtils::dismissViewController(ViewController* _controller, bool _animated)
{
    if (_controller == nullptr)
        return;
    // Takes the chain down from the top: with root, A and B presented in turn, dismissing A ends B
    // first and then A.
    if (_controller->m_presented != nullptr)
        dismissViewController(_controller->m_presented, _animated);
    ViewController* parent = _controller->m_presenting;
    // The root, or a controller that was not presented, stops here and gets no viewDidDisappear().
    if (parent == nullptr)
        return;
    // Unlinked before viewDidDisappear(), so an ad presented from that callback goes onto the
    // parent and not onto this controller.
    parent->m_presented = nullptr;
    _controller->m_presenting = nullptr;
    if (Kelvane::Engine::Node* layer = _controller->getLayer(); layer != nullptr && layer->GetParent() != nullptr)
        layer->RemoveFromParent();
    // The page is made transparent, not destroyed; presenting the controller again sets its alpha
    // back to 1.
    if (Kelvane::Platform::WebViewWindow* page = _controller->getPage())
        page->SetAlpha(0.0);
    _controller->viewDidDisappear();
}

bool AdsUtils::idiomIsPad(float _widthPoints, float _heightPoints)
{
    // Taking the shorter side makes the answer the same in both orientations: 1024 by 768 is a
    // pad, 844 by 390 is not.
    return std::min(_widthPoints, _heightPoints) >= kPadShortSide;
}

bool AdsUtils::interfaceIdiomIsIpad()
{
    static const bool pad = [] {
        const Kelvane::Platform::ScreenBounds screen = Kelvane::Platform::GetMainScreen();
        return idiomIsPad(screen.width, screen.height);
    }();
    return pad;
}

std::optional<std::string> AdsUtils::stringToURL(const std::optional<std::string>& _text)
{
    if (!_text)
        return std::nullopt;
    const std::string& text = *_text;
    const std::string lower = lowerCase(text.substr(0, 8));
    if (startsWith(lower, "http://") || startsWith(lower, "https://")) {
        const std::size_t hostStart = text.find("://") + 3;
        if (hostStart < text.size() && text[hostStart] != '/')
            return text;
    } else {
        const bool fileUrl = startsWith(lower, "file://");
        const std::string file = cachedFile(fileUrl ? text.substr(7) : text);
        // The result is built from the normalised path, so the address holds no ".." steps.
        // Relative paths come back empty from cachedFile() and are refused.
        if ((fileUrl || startsWith(text, "/")) && !file.empty())
            return "file://" + file;
    }
    TARNEL_LOG(kUtilsTag, lang::log::Error, "Refused to make an address of \"%s\": only http(s) and cached ad files",
               text.c_str());
    return std::nullopt;
}

std::optional<AdsUtils::Arguments> AdsUtils::parseArgsFromURL(const std::string& _command)
{
    const std::size_t question = _command.find('?');
    if (question == std::string::npos || question + 1 == _command.size())
        return std::nullopt;
    Arguments arguments;
    std::size_t start = question + 1;
    // A trailing "&" leaves start equal to the size; the round it allows yields an empty piece,
    // which is skipped, and then start passes the size and the loop ends.
    while (start <= _command.size()) {
        std::size_t end = _command.find('&', start);
        if (end == std::string::npos)
            end = _command.size();
        const std::string piece = _command.substr(start, end - start);
        // The split is at the first "=", and a repeated name keeps its last value: "cmd?a=1&a=2"
        // gives a -> 2. If no piece has an "=", as in "cmd?y", the result is an empty map and not
        // nullopt.
        if (const std::size_t equals = piece.find('='); equals != std::string::npos)
            arguments[piece.substr(0, equals)] = piece.substr(equals + 1);
        start = end + 1;
    }
    return arguments;
}

} // namespace zcs::ads
