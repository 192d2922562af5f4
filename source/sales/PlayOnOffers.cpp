/*
 * Holds the continue offers and picks one for the running level. GetInstance sets up the defaults
 * on first use and follows the remote settings service; each parse returns to the defaults and
 * lays the valid parts of the settings over them, so a key dropped remotely falls back to its
 * default. The getters pass their list, early offer and video offer to Choose, which asks s_level
 * for the level's state at each call. Neither offer list is ever left empty, and Choose depends on
 * that when it takes the last entry.
 */
#include "source/sales/PlayOnOffers.h"

#include "crosslane/RemoteSettingsService.h"
#include "source/state/RemoteSettingAt.h"

#include <json/json.h>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kRainbowBubble = 7;
constexpr int32_t kDefaultBubbles = 5;
constexpr int32_t kDefaultSeconds = 20;
constexpr int32_t kDefaultCost = 12;

Engine::SharedPtr<PlayOnOffer> MakeOffer(bool _gold, int32_t _bonus, int32_t _boost, int32_t _cost)
{
    Engine::SharedPtr<PlayOnOffer> offer(new PlayOnOffer());
    offer->m_costsGold = _gold;
    offer->m_bonus = _bonus;
    offer->m_boost = _boost;
    offer->m_cost = _gold ? _cost : 0;
    offer->m_adPlacement = _gold ? 0 : PlayOnOffers::kVideoAdType;
    return offer;
}


void ReadList(const Json::Value& _list, std::vector<Engine::SharedPtr<PlayOnOffer>>& _offers)
{
    // An empty array keeps the default list, because Choose calls back() on it without a check.
    if (!_list.isArray() || _list.empty())
        return;
    _offers.clear();
    for (const Json::Value& offer : _list)
        _offers.push_back(PlayOnOffer::FromJson(offer));
}

void ReadSingle(const Json::Value& _offer, bool _gold, Engine::SharedPtr<PlayOnOffer>& _into)
{
    // Without an object _into stays as ResetToDefaults left it: a default offer, or null for the
    // two early offers.
    if (!_offer.isObject())
        return;
    // The default is replaced whole, not merged: {"cost": 9} gives an offer with cost 9 but bonus
    // 0 and no boost.
    _into = PlayOnOffer::FromJson(_offer);
    // A video offer is free whatever its "cost" says.
    if (!_gold) {
        _into->m_costsGold = false;
        _into->m_cost = 0;
        _into->m_adPlacement = PlayOnOffers::kVideoAdType;
    }
}

} // namespace

PlayOnOffers& PlayOnOffers::GetInstance()
{
    static PlayOnOffers instance;
    // Repeated on each access because the service may not exist yet at the first one; once it is
    // followed the call returns early.
    instance.FollowRemoteSettings();
    return instance;
}

PlayOnOffers::PlayOnOffers()
{
    ResetToDefaults();
}

void PlayOnOffers::FollowRemoteSettings()
{
    Crosslane_Legacy::RemoteSettingsService* service = FindRemoteSettings();
    // The pointer is kept just for this comparison; without it each GetInstance would connect
    // another listener and parse again.
    if (service == nullptr || service == m_followed)
        return;
    m_followed = service;
    // The cast selects the overload without parameters, as ParseRemoteSettings has two.
    service->onSettingsChanged.Connect({this, static_cast<void (PlayOnOffers::*)()>(&PlayOnOffers::ParseRemoteSettings)});
    // Settings that arrived before the connection are read here, since the signal tells of later
    // changes.
    ParseRemoteSettings();
}

void PlayOnOffers::ResetToDefaults()
{
    m_bubbleOffers = {MakeOffer(true, kDefaultBubbles, kRainbowBubble, kDefaultCost)};
    m_timeOffers = {MakeOffer(true, kDefaultSeconds, kRainbowBubble, kDefaultCost)};
    m_infiniteLevelOffer = MakeOffer(true, kDefaultBubbles, kRainbowBubble, kDefaultCost);
    m_videoBubbleOffer = MakeOffer(false, kDefaultBubbles, kRainbowBubble, 0);
    m_videoTimeOffer = MakeOffer(false, kDefaultSeconds, kRainbowBubble, 0);
    // Null means no early offer, and Choose then skips that step.
    m_earlyBubbleOffer = nullptr;
    m_earlyTimeOffer = nullptr;
    m_videoOfferDailyLimit = 1;
}

void PlayOnOffers::ParseRemoteSettings()
{
    Crosslane_Legacy::RemoteSettingsService* service = FindRemoteSettings();
    ParseRemoteSettings(service != nullptr ? service->GetSettings() : Json::Value::nullSingleton());
}

void PlayOnOffers::ParseRemoteSettings(const Json::Value& _settings)
{
    ResetToDefaults();
    const Json::Value& root = _settings.isObject() ? _settings["play_on_offers"] : Json::Value::nullSingleton();
    if (!root.isObject())
        return;
    ReadList(root["bubble_offers"], m_bubbleOffers);
    ReadList(root["time_offers"], m_timeOffers);
    ReadSingle(root["early_bubble_offer"], true, m_earlyBubbleOffer);
    ReadSingle(root["early_time_offer"], true, m_earlyTimeOffer);
    ReadSingle(root["infinite_level_offer"], true, m_infiniteLevelOffer);
    ReadSingle(root["video_bubble_offer"], false, m_videoBubbleOffer);
    ReadSingle(root["video_time_offer"], false, m_videoTimeOffer);
    if (root["video_offer_daily_limit"].isInt())
        m_videoOfferDailyLimit = root["video_offer_daily_limit"].asInt();
}

Engine::SharedPtr<PlayOnOffer> PlayOnOffers::GetBubbleOffer(bool _allowVideo) const
{
    return Choose(m_bubbleOffers, m_earlyBubbleOffer, m_videoBubbleOffer, _allowVideo);
}

Engine::SharedPtr<PlayOnOffer> PlayOnOffers::GetTimeOffer(bool _allowVideo) const
{
    return Choose(m_timeOffers, m_earlyTimeOffer, m_videoTimeOffer, _allowVideo);
}

Engine::SharedPtr<PlayOnOffer> PlayOnOffers::Choose(const std::vector<Engine::SharedPtr<PlayOnOffer>>& _offers,
                                                   const Engine::SharedPtr<PlayOnOffer>& _early,
                                                   const Engine::SharedPtr<PlayOnOffer>& _video,
                                                   bool _allowVideo) const
{
    IPlayOnLevelCB* level = s_level;
    // Without a level the count is 0, so the default limit of 1 still yields the video offer. A
    // limit of 0 turns video offers off.
    if (_allowVideo && (level != nullptr ? level->GetVideoContinuesToday() : 0) < m_videoOfferDailyLimit)
        return _video;
    if (_early.Get() != nullptr && level != nullptr) {
        // A level without a pop target has no early offer: never a division by 0.
        const int32_t target = level->GetPopTarget();
        // With a target of 40, 19 popped gives 0.475 and the early offer; 20 gives 0.5 and moves
        // on to the list.
        if (target != 0 && float(level->GetBubblesPopped()) / float(target) < kEarlyOfferRatio)
            return _early;
    }
    if (level != nullptr && level->IsOfferBought())
        return _offers.back();
    const int32_t losses = level != nullptr ? level->GetLossCount() : 0;
    // With three offers, losses 0, 1 and 2 pick them in order and 3 or more stays on the third. A
    // negative count also takes the last one, and testing it first keeps the cast to size_t from
    // wrapping.
    return losses >= 0 && size_t(losses) < _offers.size() ? _offers[size_t(losses)] : _offers.back();
}

void PlayOnOffers::MarkOfferBoughtOnLevel()
{
    if (s_level != nullptr)
        s_level->MarkOfferBought();
}

} // namespace Kelvane::Fizzgrove
