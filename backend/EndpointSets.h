#pragma once

namespace backend {

class Endpoints;

// Each service of the backend adds its routes through one of these; a new
// service adds a file with its function, a line here and a call in
// LocalBackend::registerEndpoints.

// "/_control/...": fault scripts, request counts, settings, players, identities.
void addControlEndpoints(Endpoints& _endpoints);
// "/echo/...": answers with what it received.
void addEchoEndpoints(Endpoints& _endpoints);
// "/session/1/apps/<app>/...": the server time and the sessions (register, login, refresh).
void addSessionEndpoints(Endpoints& _endpoints);
// "/session/1/apps/<app>/players/...": a player's networks and the search for players.
void addPlayerEndpoints(Endpoints& _endpoints);
// The older identity service ("/identity/...", "/session/1/apps/<app>/sessions"), the
// migration of its identities into sessions and the social graph's "/v3.0/me".
void addIdentityEndpoints(Endpoints& _endpoints);
// "/tracer/1/apps/<app>/logs/sdk": the client's log batches, read back through control.
void addTracerEndpoints(Endpoints& _endpoints);
// "/consent/1/apps/<app>/player/consents": the player's consent documents and answers.
void addConsentEndpoints(Endpoints& _endpoints);
// "/erasure/1/apps/<app>/player": the player's data-erasure request and its cancellation.
void addErasureEndpoints(Endpoints& _endpoints);
// "/cdn/<size>/<name>": generated files of a content server, sent slowly on request.
void addContentEndpoints(Endpoints& _endpoints);
// "/apdrive/<1|2>/apps/<app>/assets": asset metadata; "/cdn/assets/<md5>/<name>": the
// files, with byte ranges; "/_control/assets/<name>": uploads of test assets.
void addAssetEndpoints(Endpoints& _endpoints);
// "/catalog/3.0/products" and "/apcatalog/1/apps/<app>/providers/<provider>/products": the
// game's products per payment provider, and the store data the client reports back.
void addCatalogEndpoints(Endpoints& _endpoints);
// "/wallet/3.0/paymentBroker/purchase": validation of store purchases, answered as scripted.
void addPaymentBrokerEndpoints(Endpoints& _endpoints);
// "/wallet/3.0/state" and "/wallet/3.0/consume": the player's vouchers per provider.
void addWalletEndpoints(Endpoints& _endpoints);
// "/codes/1.0/verify|redeem" and "/reward/1.0/verify|deliverGift": codes, rewards and
// gifts from a table of ours; what they grant arrives in the wallet.
void addRewardEndpoints(Endpoints& _endpoints);
// "/grenlow/1/events/apps/<app>": the client's gzipped event logs, kept per event and
// read back through "/_control/analytics/events".
void addAnalyticsEndpoints(Endpoints& _endpoints);

// "/configmaster/1/apps/<app>/config": the application's signed configuration document;
// "/_control/configmaster/<app>": a test's own document and the latest fetch's body.
void addConfigurationEndpoints(Endpoints& _endpoints);
// "/leaderboard/1.0/score": encrypted score submissions of the token's player;
// "/leaderboard/1.0/level-<L>/query": the best stored score of each asked player.
void addLeaderboardEndpoints(Endpoints& _endpoints);
// "/messaging/1.0/actor/u[-<id>]/message[/<node>]": the players' mailboxes with their
// cursors, read marks and the node each actor lives on (checked in "Node-Key").
void addMessagingEndpoints(Endpoints& _endpoints);
// "/storage/1.0/state": the player's key/value storage with the hash of each value;
// "/_control/storage": what is stored, and keys deleted behind the client's back.
void addStorageEndpoints(Endpoints& _endpoints);
// "/push2/1/apps/<app>/devices/register|unregister": the player's push token per app;
// "/_control/push/devices": the tokens kept.
void addPushEndpoints(Endpoints& _endpoints);
// "/helpdesk/1/requests": a device's support requests and their comment counts, by its anonymous
// identity; "/helpdesk/1/pages/...": the help centre, new-request form and request list pages.
void addHelpDeskEndpoints(Endpoints& _endpoints);
// "/crash/1/reports": the crash reports of the game's crash handler, read back through control.
void addCrashEndpoints(Endpoints& _endpoints);

// "/v2.9/me", "/v2.9/me/friends", "/v2.9/me/apprequests" and "/<id>/picture": the social
// graph the game's social network reads; "/_control/graph/...": its friends and requests.
void addGraphEndpoints(Endpoints& _endpoints);
// "/ads/1.0/ad", "/ads/1.0/track/...", "/ads/1.0/gameList": the ads service's form posts, answered
// from fixtures a test sets through "/_control/ads/...", which also lists every request.
void addAdsEndpoints(Endpoints& _endpoints);
// "/api/v1/leaderboard", ".../score", ".../reward": the endless level's weekly boards, by the
// session token in the query, ranked from the server's own scores.
void addLeaderboardWebEndpoints(Endpoints& _endpoints);

} // namespace backend
