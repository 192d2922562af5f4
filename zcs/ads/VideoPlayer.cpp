/*
 * Forwards the player's calls to a platform video controller and turns the controller's events
 * into listener calls that name the player. Impl keeps the event carrier and the controller
 * together, because the controller holds a pointer to the carrier. parseVast stands apart from
 * this and uses a parser of its own for each call.
 */
#include "zcs/ads/VideoPlayer.h"

#include "zcs/ads/OstrelVastParser.h"
#include "zcs/ads/OstrelVideoPlayerController.h"

namespace zcs::ads {

namespace {

// Carries the controller's events to the listener of the player that owns both.
class AdsVideoPlayerDelegate : public OstrelVideoPlayerControllerDelegate {
public:
    explicit AdsVideoPlayerDelegate(VideoPlayer* _iface) : _iface(_iface) {}

    void onVideoEnded(bool _error, float _percent) override { _listener->onVideoEnded(_iface, _error, _percent); }
    void onVideoTrackEvent(const std::string& _event) override { _listener->onVideoTrackEvent(_iface, _event); }
    void onCustomControlClicked(const std::string& _control, float _percent) override
    {
        _listener->onCustomControlClicked(_iface, _control, _percent);
    }
    void onEndCardReady(bool _ready) override { _listener->onEndCardReady(_iface, _ready); }
    void onEndCardClick(const std::string& _url) override { _listener->onEndCardClick(_iface, _url); }
    void onEndCardTrackEvent(const std::string& _type, const std::string& _eventId) override
    {
        _listener->onEndCardTrackEvent(_iface, _type, _eventId);
    }

    VideoPlayer* _iface;
    // Null until setListener runs. The forwards above use it without a test, so it must be set
    // before the controller can raise an event.
    VideoPlayer::Listener* _listener = nullptr;
};

} // namespace

struct VideoPlayer::Impl {
    // The delegate is declared before the controller, so it is fully built when its address is
    // handed over. Keep that order.
    explicit Impl(VideoPlayer* _owner) : delegate(_owner), controller(new OstrelVideoPlayerController(&delegate)) {}
    ~Impl()
    {
        // Detaching comes before deletion, so events raised while the controller shuts down have
        // no delegate to go to.
        controller->resetDelegate();
        controller.reset();
    }

    AdsVideoPlayerDelegate delegate;
    std::unique_ptr<OstrelVideoPlayerController> controller;
};

VideoPlayer::VideoPlayer() : m_impl(std::make_unique<Impl>(this)) {}

// Defined here because Impl is complete only in this file; the header's forward declaration is not
// enough for unique_ptr to delete it.
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::setListener(Listener* _listener)
{
    m_impl->delegate._listener = _listener;
}

bool VideoPlayer::load(const std::string& _url)
{
    return m_impl->controller->load(_url);
}

void VideoPlayer::loadEndCard(const std::string& _content, const std::string& _rmStandard)
{
    m_impl->controller->loadEndCard(_content, _rmStandard);
}

bool VideoPlayer::present()
{
    return m_impl->controller->present();
}

void VideoPlayer::dismiss()
{
    m_impl->controller->dismiss();
}

void VideoPlayer::setMode(int32_t _mode, const std::string& _properties)
{
    m_impl->controller->setMode(_mode, _properties);
}

OstrelVideoPlayerController& VideoPlayer::controller() const
{
    // The reference is valid only as long as the player lives.
    return *m_impl->controller;
}

std::multimap<std::string, std::string> VideoPlayer::parseVast(const std::string& _document)
{
    OstrelVastParser parser;
    if (!parser.initWithData(_document))
        return {};
    return parser.parse();
}

} // namespace zcs::ads
