#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"
#include "backend/Players.h"
#include "backend/Vouchers.h"

namespace backend {

namespace {

// The player a control request names by "player" (a number or its decimal text).
std::optional<int64_t> playerOf(const Json::Value& _value)
{
    if (_value.isInt64())
        return _value.asInt64();
    return _value.isString() ? Players::idOf(_value.asString()) : std::nullopt;
}

} // namespace

void addWalletEndpoints(Endpoints& _endpoints)
{
    Vouchers::ensureSchema(_endpoints.backend().store());

    // The player's vouchers for a provider: {"vouchers": [...]}.
    _endpoints.get("/wallet/3.0/state", forPlayer([](Exchange& _exchange, int64_t _player) {
        if (!_exchange.request.has_param("provider")) {
            _exchange.replyError(400, "no provider");
            return;
        }
        Vouchers vouchers(_exchange.backend.store());
        _exchange.reply(200, vouchers.listFor(_player, _exchange.request.get_param_value("provider")));
    }));

    // Uses a voucher up: {"id", "provider"} → the vouchers left. 404 for a voucher the
    // player does not own (or consumed already), 406 for one that is not consumable.
    _endpoints.post("/wallet/3.0/consume", forPlayer([](Exchange& _exchange, int64_t _player) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        if (!(*body)["id"].isString() || !(*body)["provider"].isString()) {
            _exchange.replyError(400, "a consume has texts id and provider");
            return;
        }
        const std::string id = (*body)["id"].asString();
        const std::string provider = (*body)["provider"].asString();
        Vouchers vouchers(_exchange.backend.store());
        switch (vouchers.consume(_player, provider, id)) {
        case Vouchers::Consumed::NotOwned:
            _exchange.replyError(404, "no voucher " + id);
            return;
        case Vouchers::Consumed::NotConsumable:
            _exchange.replyError(406, "voucher " + id + " is not consumable");
            return;
        case Vouchers::Consumed::Done:
            break;
        }
        _exchange.reply(200, vouchers.listFor(_player, provider));
    }));

    // A voucher for a test: {"player", "productId", "provider" (optional), "consumable"
    // (default true), "sourceType" (default "other"), "clientData" (optional)} → {"id"}.
    _endpoints.controlPost("/_control/vouchers", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const std::optional<int64_t> player = playerOf((*body)["player"]);
        if (!player || !(*body)["productId"].isString()) {
            _exchange.replyError(400, "a voucher has a player and a text productId");
            return;
        }
        Vouchers::Voucher voucher;
        voucher.player = *player;
        if ((*body)["provider"].isString())
            voucher.provider = (*body)["provider"].asString();
        voucher.productId = (*body)["productId"].asString();
        voucher.consumable = (*body).get("consumable", true).asBool();
        voucher.sourceType = (*body).get("sourceType", "other").asString();
        voucher.clientData = (*body)["clientData"];
        Json::Value answer(Json::objectValue);
        answer["id"] = Vouchers(_exchange.backend.store()).add(voucher);
        _exchange.reply(200, answer);
    });
}

} // namespace backend
