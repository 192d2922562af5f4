#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Kelvane::Engine {
class Node;
}

namespace zcs::ads {

class ViewController;

// Presentation helpers of the ads' layer over our host. "The controller to present on" is the
// layer over the whole game that the application names through setRootLayerHook; presenting lays
// the ad's layer over the topmost presented one. Main thread only.
class AdsUtils {
public:
    using Arguments = std::map<std::string, std::string>;

    // The application's presentation layer, asked at every presentation; none: nothing presents.
    static void setRootLayerHook(std::function<Kelvane::Engine::Node*()> _hook);

    // Text nodes from the game's toolkit for the ads' labels: make gives a white text node
    // centred on its position (screen pixels), in a size from 0 (small) to 3 (large); setText
    // changes its text. Without them the labels keep their texts in their models only.
    struct LabelHooks {
        std::function<Kelvane::Engine::Node*(const std::string& _text, int32_t _size)> make;
        std::function<void(Kelvane::Engine::Node* _label, const std::string& _text)> setText;
    };
    static void setLabelHooks(LabelHooks _hooks);
    static const LabelHooks& getLabelHooks();

    // The controller of the layer over the whole game; null without a hook or a layer.
    static ViewController* getRootViewController();
    // The root followed through its presented controllers to the topmost.
    static ViewController* getCurrentViewController();
    static ViewController* getPresentedViewController(const ViewController* _controller);
    // Lays the controller over the current one; false (logged) when there is nowhere to present
    // or it is presented already.
    static bool presentViewController(ViewController* _controller, bool _animated);
    // Takes the controller, and whatever it presents, off the screen.
    static void dismissViewController(ViewController* _controller, bool _animated);

    // A pad when the short side of the screen is 768 points or more; read once per process.
    static bool interfaceIdiomIsIpad();
    static bool idiomIsPad(float _widthPoints, float _heightPoints);
    static bool isSimulator() { return false; }

    // Only http(s) addresses and files inside the ads' content cache folder (as "file://" URLs);
    // anything else is refused with a log line.
    static std::optional<std::string> stringToURL(const std::optional<std::string>& _text);
    // The arguments after the first "?" of a command ("cmd?x=1&y&z=2=3": x -> 1, z -> 2=3); pieces
    // without "=" are skipped and nothing is percent-decoded. None without "?" or arguments.
    static std::optional<Arguments> parseArgsFromURL(const std::string& _command);
};

} // namespace zcs::ads
