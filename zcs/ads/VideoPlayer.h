#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace zcs::ads {

class OstrelVideoPlayerController;

// The video ads' one door to the platform: parses VAST documents, loads and presents the chosen
// media file through the video player controller, sets its overlay mode, loads an end card, and
// passes the controller's events to its listener. Main thread only, but for parseVast, which keeps
// no state and runs on any thread. Destruction detaches the controller first, so no event reaches
// a listener that has gone.
class VideoPlayer {
public:
    class Listener {
    public:
        virtual void onVideoEnded(VideoPlayer* _player, bool _error, float _percentCompleted) = 0;
        virtual void onVideoTrackEvent(VideoPlayer* _player, const std::string& _event) = 0;
        virtual void onCustomControlClicked(VideoPlayer* _player, const std::string& _control,
                                            float _percentCompleted) = 0;
        virtual void onEndCardReady(VideoPlayer* _player, bool _ready) = 0;
        virtual void onEndCardClick(VideoPlayer* _player, const std::string& _url) = 0;
        virtual void onEndCardTrackEvent(VideoPlayer* _player, const std::string& _type, const std::string& _id) = 0;

    protected:
        ~Listener() = default;
    };

    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Set right after construction, before load.
    void setListener(Listener* _listener);
    // True when loading has started.
    bool load(const std::string& _url);
    void loadEndCard(const std::string& _content, const std::string& _rmStandard);
    // False when nothing is shown; no end report follows then.
    bool present();
    void dismiss();
    // Mode 2: video with the overlay, set from the UI properties' JSON text.
    void setMode(int32_t _mode, const std::string& _properties);
    OstrelVideoPlayerController& controller() const;

    // The document's values; empty for one that cannot be read at all.
    static std::multimap<std::string, std::string> parseVast(const std::string& _document);
    static bool isSupported() { return true; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs::ads
