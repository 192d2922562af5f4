#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"
#include "backend/Players.h"
#include "backend/Vouchers.h"

#include <optional>

namespace backend {

namespace {

// The codes the game hands out, with what verifying one answers. An "OK" code may
// be redeemed once per player for a voucher of its product.
struct Code {
    const char* code;
    const char* result;
    const char* productId;
};
const Code kCodes[] = {
    {"KELVANE-GOLD", "OK", "gold_pack_1"},
    {"KELVANE-BUBBLE", "OK", "reward.rainbowbubble"},
    {"KELVANE-EXPIRED", "EXPIRED", nullptr},
};
const char* const kUnknownCode = "INVALID_CODE";

// The rewards the game grants, with what verifying one answers; a reward with a
// product may also be sent to another player as a gift.
struct Reward {
    const char* id;
    const char* result;
    std::optional<int> nextAvailable;
    const char* productId;
};
const Reward kRewards[] = {
    {"reward.rainbowbubble", "OK", std::nullopt, "reward.rainbowbubble"},
    {"reward.daily", "LIMIT_EXCEEDED", 3600, nullptr},
    {"reward.capped", "LIMIT_EXCEEDED", std::nullopt, nullptr},
};
const char* const kUnknownReward = "NOT_FOUND";
// A player gifts each other player one gift of a kind a day, and never itself.
const char* const kGiftLimited = "LIMIT_EXCEEDED";
const char* const kSelfGift = "INVALID_TARGET";

template <class Entry, std::size_t N>
const Entry* findEntry(const Entry (&_table)[N], const std::string& _key, const char* Entry::*_member)
{
    for (const Entry& entry : _table) {
        if (_key == entry.*_member)
            return &entry;
    }
    return nullptr;
}

Json::Value result(const std::string& _result)
{
    Json::Value answer(Json::objectValue);
    answer["result"] = _result;
    return answer;
}

Json::Value withVoucher(const std::string& _voucherId)
{
    Json::Value answer = result("OK");
    answer["voucher"]["id"] = _voucherId;
    return answer;
}

// The form body's "code" (the client sends the code URL-encoded).
std::optional<std::string> formCode(const httplib::Request& _request)
{
    if (_request.has_param("code"))
        return _request.get_param_value("code");
    httplib::Params params;
    httplib::detail::parse_query_text(_request.body, params);
    const auto found = params.find("code");
    return found != params.end() ? std::optional<std::string>(found->second) : std::nullopt;
}

} // namespace

void addRewardEndpoints(Endpoints& _endpoints)
{
    Store& store = _endpoints.backend().store();
    Vouchers::ensureSchema(store);
    store.ensureSchema("CREATE TABLE IF NOT EXISTS redeemed_codes (player INTEGER NOT NULL, code TEXT NOT NULL,"
                       " PRIMARY KEY (player, code));"
                       "CREATE TABLE IF NOT EXISTS gifts_sent (sender INTEGER NOT NULL, target INTEGER NOT NULL,"
                       " reward TEXT NOT NULL, day INTEGER NOT NULL, PRIMARY KEY (sender, target, reward, day));"
                       "CREATE INDEX IF NOT EXISTS gifts_received ON gifts_sent (target, day);");

    // {"result"} and, for "OK", the code's "productId".
    _endpoints.get("/codes/1.0/verify", forPlayer([](Exchange& _exchange, int64_t) {
        const Code* code = findEntry(kCodes, _exchange.request.get_param_value("code"), &Code::code);
        Json::Value answer = result(code != nullptr ? code->result : kUnknownCode);
        if (code != nullptr && code->productId != nullptr)
            answer["productId"] = code->productId;
        _exchange.reply(200, answer);
    }));

    // Form "code" → {"result": "OK", "voucher": {"id"}} once per player and code;
    // "ALREADY_REDEEMED" after that, the verify result for codes that are not "OK".
    _endpoints.post("/codes/1.0/redeem", forPlayer([](Exchange& _exchange, int64_t _player) {
        const std::optional<std::string> text = formCode(_exchange.request);
        if (!text) {
            _exchange.replyError(400, "no code");
            return;
        }
        const Code* code = findEntry(kCodes, *text, &Code::code);
        if (code == nullptr || code->productId == nullptr) {
            _exchange.reply(200, result(code != nullptr ? code->result : kUnknownCode));
            return;
        }
        Store& store = _exchange.backend.store();
        const std::string player = std::to_string(_player);
        if (!store.query("SELECT 1 FROM redeemed_codes WHERE player = ? AND code = ?", {player, *text}).empty()) {
            _exchange.reply(200, result("ALREADY_REDEEMED"));
            return;
        }
        store.execute("INSERT INTO redeemed_codes (player, code) VALUES (?, ?)", {player, *text});
        Vouchers::Voucher voucher;
        voucher.player = _player;
        voucher.productId = code->productId;
        voucher.sourceType = "codes";
        voucher.sourceId = *text;
        _exchange.reply(200, withVoucher(Vouchers(store).add(voucher)));
    }));

    // {"result", "id"} and, where the reward has one, "nextAvailable" (seconds).
    _endpoints.get("/reward/1.0/verify", forPlayer([](Exchange& _exchange, int64_t) {
        const std::string id = _exchange.request.get_param_value("id");
        const Reward* reward = findEntry(kRewards, id, &Reward::id);
        Json::Value answer = result(reward != nullptr ? reward->result : kUnknownReward);
        answer["id"] = id;
        if (reward != nullptr && reward->nextAvailable)
            answer["nextAvailable"] = *reward->nextAvailable;
        _exchange.reply(200, answer);
    }));

    // {"id": reward, "targetAccountId": player} → a voucher of the reward's product for
    // the target, {"result": "OK", "voucher": {"id"}}; "NOT_FOUND" for a reward that is
    // no gift, "UNKNOWN_ACCOUNT" for a target that is no player, "INVALID_TARGET" for the
    // sender itself, "LIMIT_EXCEEDED" for a second gift of the reward to the target on a
    // day of the server clock.
    _endpoints.post("/reward/1.0/deliverGift", forPlayer([](Exchange& _exchange, int64_t _player) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        if (!(*body)["id"].isString() || !(*body)["targetAccountId"].isString()) {
            _exchange.replyError(400, "a gift has texts id and targetAccountId");
            return;
        }
        const Reward* reward = findEntry(kRewards, (*body)["id"].asString(), &Reward::id);
        if (reward == nullptr || reward->productId == nullptr) {
            _exchange.reply(200, result(kUnknownReward));
            return;
        }
        const std::optional<int64_t> target = Players::idOf((*body)["targetAccountId"].asString());
        if (!target || !_exchange.backend.players().exists(*target)) {
            _exchange.reply(200, result("UNKNOWN_ACCOUNT"));
            return;
        }
        if (*target == _player) {
            _exchange.reply(200, result(kSelfGift));
            return;
        }
        const int64_t day = serverDay(_exchange.backend.settings());
        // One transaction, so two gifts sent at once cannot both pass either limit.
        Store& store = _exchange.backend.store();
        const std::vector<Store::Value> sent{std::to_string(_player), std::to_string(*target), reward->id,
                                             std::to_string(day)};
        bool given = false;
        store.transaction([&] {
            // Only the day's gifts are needed, and the one before for a clock set back.
            store.execute("DELETE FROM gifts_sent WHERE day < ?", {std::to_string(day - 1)});
            const auto received = store.query("SELECT COUNT(*) FROM gifts_sent WHERE target = ? AND day = ?",
                                               {std::to_string(*target), std::to_string(day)});
            if (std::stoll(received[0][0].value_or("0")) >= limits::kGiftsReceivedADay)
                return;
            given = !store.query("INSERT OR IGNORE INTO gifts_sent (sender, target, reward, day) VALUES (?, ?, ?, ?)"
                                 " RETURNING 1",
                                 sent)
                         .empty();
        });
        if (!given) {
            _exchange.reply(200, result(kGiftLimited));
            return;
        }
        Vouchers::Voucher voucher;
        voucher.player = *target;
        voucher.productId = reward->productId;
        voucher.sourceType = "donation";
        voucher.sourceId = std::to_string(_player);
        _exchange.reply(200, withVoucher(Vouchers(store).add(voucher)));
    }));
}

} // namespace backend
