#pragma once
#include <cstddef>
#include <cstdint>

// What the backend takes, keeps and answers, in one place (docs/online.md lists them): every
// stored field has a size, every kept list a count, every answer a page. Each is well above what
// the game sends, so only a client that means harm meets one; a request past a size is refused
// with a status that says so, never cut silently, except in the lists kept for tests to read back.
namespace backend::limits {

// Bodies: what a route reads unless it asks for more (decoded or not).
inline constexpr std::size_t kBodyBytes = 4u << 20;

// Connections: each holds a thread, so an address keeps a bounded number of them and the server
// a bounded number in all. A TLS handshake and a request head come whole within their seconds;
// a body read or an answer written may stall a few seconds, and a second more for each share of
// bytes it moved; a connection waits a while for its next request.
inline constexpr std::size_t kConnectionsPerAddress = 128;
inline constexpr std::size_t kConnections = 512;
// Requests of an address whose routes run at once (each holds a request's memory; bodies are
// read and answers written outside it); more wait their turn a while, then are answered 503.
inline constexpr int kServedPerAddress = 16;
inline constexpr int kHandshakeSeconds = 10;
inline constexpr int kRequestHeadSeconds = 10;
inline constexpr int kStallSeconds = 10;
inline constexpr int64_t kMovedBytesASecond = 64 << 10;
inline constexpr int kIdleSeconds = 10;
inline constexpr std::size_t kRequestsPerConnection = 100;

// Key/value storage of one player: keys, values and encodings counted together.
inline constexpr int64_t kStorageKeysPerPlayer = 64;
inline constexpr int64_t kStorageBytesPerPlayer = int64_t(2) << 20;
inline constexpr std::size_t kStorageKeyBytes = 256;
inline constexpr std::size_t kStorageEncodingBytes = 64;
// The request log tests read: its newest stores, each text field cut.
inline constexpr int kStorageLoggedRequests = 1000;
inline constexpr std::size_t kStorageLoggedFieldBytes = 256;

// Mailboxes: one message, one sender's day to one mailbox, one mailbox (messages and stored
// bytes), and one listing.
inline constexpr std::size_t kMessageBytes = 16u << 10;
inline constexpr int kMessagesPerSenderADay = 100;
inline constexpr int64_t kMailboxMessages = 200;
inline constexpr int64_t kMailboxBytes = int64_t(1) << 20;
inline constexpr int64_t kMailboxPage = 100;
inline constexpr int kMessagingLoggedRequests = 500;
inline constexpr std::size_t kMessagingLoggedBodyBytes = 4096;

// Players' network ids (and an account's password, hashed as it is kept) and the versions of the
// consent documents they answered.
inline constexpr std::size_t kNetworkIdBytes = 256;
inline constexpr std::size_t kPasswordBytes = 256;
inline constexpr std::size_t kConsentVersionBytes = 128;

// Sessions of a player (each login or register makes one; the oldest past the count end, their
// refresh tokens then answered as retired) and access tokens of a session (the newest kept, the
// expired dropped at each refresh); new players, and the older service's new identities, from one
// address (no token): a burst, then one every interval; the access tokens of an identity.
inline constexpr int kSessionsPerPlayer = 8;
inline constexpr int kAccessTokensPerSession = 4;
inline constexpr int kRegisterBurst = 100;
inline constexpr int64_t kRegisterIntervalMs = 1000;
inline constexpr int kAccessTokensPerIdentity = 4;

// Gifts one player receives a day, and the vouchers a wallet answer lists (oldest first: those
// past it show as earlier ones are consumed).
inline constexpr int kGiftsReceivedADay = 50;
inline constexpr int kWalletPage = 100;

// Push tokens: one a player in each application, in a few applications.
inline constexpr std::size_t kPushTokenBytes = 4096;
inline constexpr std::size_t kPushTypeBytes = 64;
inline constexpr std::size_t kApplicationNameBytes = 64;
inline constexpr int64_t kPushApplicationsPerPlayer = 8;

// The adverts' request list: the first fields of a request, each cut, and the whole row as
// kept (escaped) cut again; the newest rows of each player and of all.
inline constexpr std::size_t kAdFields = 64;
inline constexpr std::size_t kAdFieldNameBytes = 128;
inline constexpr std::size_t kAdFieldValueBytes = 4096;
inline constexpr std::size_t kAdRequestBytes = 8192;
inline constexpr std::size_t kAdAgentBytes = 512;
inline constexpr int kAdRequestsPerPlayer = 200;
inline constexpr int kAdRequests = 1000;
// The hit list of VAST documents, media and pixels (fetched without a token).
inline constexpr std::size_t kAdHitBytes = 2048;
inline constexpr int kAdHits = 2000;

// Store purchases: the texts a receipt keeps, and how many refused ones a player keeps.
inline constexpr std::size_t kProductTokenBytes = 256;
inline constexpr std::size_t kProviderBytes = 64;
inline constexpr int kRefusedReceiptsPerPlayer = 100;

// Crash reports (sent without a token): each field, the report as kept, the newest kept.
inline constexpr std::size_t kCrashBuildIdBytes = 128;
inline constexpr std::size_t kCrashTextBytes = 256u << 10;
inline constexpr std::size_t kCrashReportBytes = 512u << 10;
inline constexpr int kCrashReports = 16;

// The client's log batches: entries a batch, each text cut, the newest kept of each player and of all.
inline constexpr std::size_t kLogEntriesPerBatch = 100;
inline constexpr std::size_t kLogMessageBytes = 4096;
inline constexpr std::size_t kLogFieldBytes = 128;
inline constexpr int kLogEntriesPerPlayer = 500;
inline constexpr int kLogEntries = 2000;

// The configuration service answers without a token: the latest request is kept for a few
// applications only, and only up to a size.
inline constexpr std::size_t kConfigurationRequestBytes = 64u << 10;
inline constexpr int64_t kConfiguredApplications = 64;

// The store data a client reports: each report, and the newest kept.
inline constexpr std::size_t kCatalogReportBytes = 64u << 10;
inline constexpr int kCatalogReports = 100;

// Leaderboard submissions: a request's content, a level's name and a score as kept, the levels a
// player has a score on (the best on each is kept), and the newest requests kept for tests.
inline constexpr std::size_t kScoreContentBytes = 64u << 10;
inline constexpr std::size_t kLevelNameBytes = 128;
inline constexpr std::size_t kScoreBytes = 4096;
inline constexpr int64_t kScoredLevelsPerPlayer = 2000;
inline constexpr int kScoreRequests = 1000;

// Analytics events: one as kept, and the newest kept of each player and of all.
inline constexpr std::size_t kAnalyticsEventBytes = 4096;
inline constexpr int kAnalyticsEventsPerPlayer = 1000;
inline constexpr int kAnalyticsEvents = 5000;

// Help-desk requests (a device names itself, no player's token): a request's texts as kept, and
// the requests of one device.
inline constexpr std::size_t kHelpDeskSubjectBytes = 256;
inline constexpr std::size_t kHelpDeskTextBytes = 64u << 10;
inline constexpr std::size_t kHelpDeskFieldsBytes = 16u << 10;
inline constexpr int64_t kHelpDeskRequestsPerDevice = 100;

// What one query may name: players, friends whose scores it asks, assets.
inline constexpr std::size_t kQueriedNames = 1000;

// Requests without a token that keep something: per address, a burst and then one every
// interval. A crash reporter sends a report or two at a start, a player a help-desk request now
// and then; a video advert's player a dozen hits a minute.
inline constexpr int kTokenlessBurst = 30;
inline constexpr int64_t kTokenlessIntervalMs = 1000;
inline constexpr int kAdHitBurst = 1000;
inline constexpr int64_t kAdHitIntervalMs = 5;
// Addresses a rate remembers; the longest idle is forgotten first.
inline constexpr std::size_t kRatedAddresses = 1024;

// The content server: a file's size, the pause between its chunks, and how many paused
// downloads run at once (each holds a server thread while its client stays).
inline constexpr std::size_t kContentBytes = std::size_t(64) << 20;
inline constexpr int kContentPauseMs = 2000;
inline constexpr int kPausedDownloads = 4;

} // namespace backend::limits
