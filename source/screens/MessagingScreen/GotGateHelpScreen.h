#pragma once
#include "source/gui/GUIScreen.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Engine {
class TextureDrawerImageDelayed;
}

namespace Kelvane::Fizzgrove {

class Button;
class GateProgress;
class LeaderboardScreenImage;

// Names the friends who helped open a gate (up to three) and offers to send them
// lives back. Entries wait in the screen's queue, the newest shown first; the
// messages screen shows the popup while an entry waits.
class GotGateHelpScreen : public GUIScreen {
    KELVANE_CLASS(GotGateHelpScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_got_help.json";
    static constexpr size_t kHelpers = 3;

    struct Info {
        // The gate's progress, whose helpers and sent lives the entry shows; not owned.
        const GateProgress* gate = nullptr;
        // The parameter of the popup's text.
        Engine::String textParameter;
    };

    GotGateHelpScreen();
    ~GotGateHelpScreen() override;

    void QueueInfo(std::unique_ptr<Info> _info) { m_queue.push_back(std::move(_info)); }
    // Drops from the end of the queue every entry with no helper still awaiting lives;
    // true when an entry is left.
    bool HasPendingInfo();
    void ClearCurrentInfo() { m_current.reset(); }
    // Every entry goes: their gates belong to a profile that is being replaced.
    void ForgetInfos()
    {
        m_current.reset();
        m_queue.clear();
    }
    const Info* GetCurrentInfo() const { return m_current.get(); }
    size_t GetQueuedCount() const { return m_queue.size(); }

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;
    // Signed in and online: the request dialog for the helpers awaiting lives.
    void OnOkPressed(const Engine::String& _button = Engine::String());
    // A completed request drops the entry and closes the popup.
    void OnRequestDialogResult(bool _cancelled, const std::string& _result);

    // The helpers' social ids of the entry, in rank order; empty where there is none.
    static std::array<Engine::String, kHelpers> Helpers(const GateProgress& _gate);
    // The helper of that rank has an id and was sent no lives yet.
    static bool AwaitsLives(const GateProgress& _gate, size_t _rank);

private:
    struct Picture {
        Engine::TextureDrawerImageDelayed* drawer = nullptr;
        std::unique_ptr<LeaderboardScreenImage> image;
    };
    void ReleasePictures();

    std::unique_ptr<Info> m_current;
    std::vector<std::unique_ptr<Info>> m_queue;
    std::array<Picture, kHelpers> m_pictures;
    Button* m_backButton = nullptr;
    Button* m_okButton = nullptr;
};

} // namespace Kelvane::Fizzgrove
