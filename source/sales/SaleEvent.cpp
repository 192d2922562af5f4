/*
 * Reads sales from JSON and answers whether each can be shown now and how long it has left. The
 * base class holds what both kinds share: the art pack, the items and the purchase limit. A
 * store-wide sale adds a fixed window of server time; a targeted sale runs for a set time from a
 * start kept in the player's sales record, and tests its conditions before that. Clock, record and
 * level are asked of ISalesHost at each call, so answers follow the current player and nothing is
 * cached. Without a host the clock reads 0 and there is no record.
 */
#include "source/sales/SaleEvent.h"

#include "source/TQNUsers/Save/SaveJson.h"
#include "source/sales/ISalesHost.h"
#include "source/sales/SalesSaveData.h"

#include <array>

namespace Kelvane::Fizzgrove {

namespace {

// A row's index is its sale pack kind, so rows must stay in the order of the enum. The text is
// what a sale's "DLCPack" is matched with.
struct SalePackRow {
    const char* text;
    const char* contentPack;
};

// By sale pack kind; the six shop segments share one content pack.
constexpr std::array<SalePackRow, eSalePack_Count> kSalePacks = {{
    {"General", "dlc_sale_general"},
    {"4th July", "dlc_sale_4th_july"},
    {"Black Friday", "dlc_sale_black_friday"},
    {"Christmas", "dlc_sale_christmas"},
    {"Halloween", "dlc_sale_halloween"},
    {"New Year", "dlc_sale_new_year"},
    {"Karro", "dlc_sale_karro"},
    {"Thanksgiving", "dlc_sale_thanks_giving"},
    {"Valentines", "dlc_sale_valentines"},
    {"Lunar New Year", "dlc_sale_lunar_new_year"},
    {"St Patricks", "dlc_sale_stpatricks"},
    {"Anniversary", "dlc_sale_game_anniversary"},
    {"Easter", "dlc_sale_easter"},
    {"Generic", "dlc_sale_generic"},
    {"Summer", "dlc_sale_summer"},
    {"Segment01", "dlc_shop_segments"},
    {"Segment02", "dlc_shop_segments"},
    {"Segment03", "dlc_shop_segments"},
    {"Segment04", "dlc_shop_segments"},
    {"Segment05", "dlc_shop_segments"},
    {"Segment06", "dlc_shop_segments"},
    {"SaleBackToSchool", "dlc_sale_back_to_school"},
    {"Cyber Monday", "dlc_sale_cyber_monday"},
    {"Singles Day", "dlc_sale_singles_day"},
}};

// A list key: its array or object to walk; null (nothing) when absent or a scalar.
const Json::Value& Elements(const Json::Value& _json, const char* _key)
{
    const Json::Value* value = SaveJson::Find(_json, _key);
    return value != nullptr && (value->isArray() || value->isObject()) ? *value : Json::Value::nullSingleton();
}

// Null both without a host and without a profile, so callers need a single test.
SalesSaveData* Record()
{
    ISalesHost* host = ISalesHost::Get();
    return host != nullptr ? host->GetSalesSaveData() : nullptr;
}

} // namespace

SaleEvent::SaleEvent(const Json::Value& _json, bool _untargeted) : m_untargeted(_untargeted)
{
    m_promoPopupType = SaveJson::Read<int32_t>(_json, "PromoPopupType", 0);
    // A missing or unknown pack name falls back to the general pack, so a misspelt one raises no
    // error.
    m_salePack = SalePackOfText(SaveJson::ReadText(_json, "DLCPack", ""));
    m_purchaseLimit = SaveJson::Read<int32_t>(_json, "SalePurchaseLimit", 0);
    m_saleHash = SaveJson::Read<int32_t>(_json, "SaleHash", 0);
    m_textPercent = SaveJson::Read<int32_t>(_json, "TextPercent", 0);
    m_purchaseLimitActive = SaveJson::ReadBool(_json, "SalePurchaseLimitActive", false);
    m_showPromoPopup = SaveJson::ReadBool(_json, "ShowPromoPopup", true);
    m_saleName = SaveJson::ReadText(_json, "SaleName", "");
    for (const Json::Value& element : Elements(_json, "SaleItems")) {
        // Each item is given this event while its base part is still being constructed: a virtual
        // call made on the event from ReadJson would reach SaleEvent's own version, not the
        // derived one.
        Engine::SharedPtr<SaleItem> item(new SaleItem(this));
        item->ReadJson(element);
        m_saleItems.push_back(item);
    }
}

std::string SaleEvent::GetSalePackName(int32_t _kind)
{
    // The sign is tested before the cast, as a negative kind would otherwise become a huge index.
    // Out of range gives an empty name.
    return _kind >= 0 && size_t(_kind) < kSalePacks.size() ? kSalePacks[size_t(_kind)].contentPack : "";
}

uint8_t SaleEvent::SalePackOfText(const Engine::String& _text)
{
    for (size_t kind = 0; kind < kSalePacks.size(); ++kind)
        if (_text == kSalePacks[kind].text)
            return uint8_t(kind);
    return eSalePack_General;
}

uint32_t SaleEvent::Now()
{
    ISalesHost* host = ISalesHost::Get();
    return host != nullptr ? host->GetNow() : 0;
}

bool SaleEvent::IsAvailable() const
{
    if (!m_purchaseLimitActive)
        return true;
    const SalesSaveData* record = Record();
    // No record counts as no purchases. With a limit of 3, counts 0 to 2 pass and 3 ends the sale;
    // an active limit of 0 blocks it from the start.
    const int64_t count = record != nullptr ? record->GetSalePurchaseCount(m_saleHash) : 0;
    return count < m_purchaseLimit;
}

// The first promoted item in the order of the JSON wins. The event keeps ownership, so the pointer
// must not outlive it.
SaleItem* SaleEvent::FindPromotedItem() const
{
    for (const auto& item : m_saleItems)
        if (item->GetType() == eSaleItemType_Promoted)
            return item.Get();
    return nullptr;
}

bool SaleEvent::FindItemForProduct(const Engine::String& _productId, SaleItem& _item) const
{
    for (const auto& item : m_saleItems) {
        if (item->Matches(_productId)) {
            // The caller gets a copy, and _item is left untouched when no product matches.
            _item.CopyFrom(*item);
            return true;
        }
    }
    return false;
}

SaleEventStoreWide::SaleEventStoreWide(const Json::Value& _json) : SaleEvent(_json, true)
{
    // With both times missing the window runs from 0 to 0 and contains no moment, so the sale is
    // never available.
    m_startTime = SaveJson::Read<int64_t>(_json, "StartUnixTimeStamp", 0);
    m_endTime = SaveJson::Read<int64_t>(_json, "EndUnixTimeStamp", 0);
}

bool SaleEventStoreWide::IsAvailable() const
{
    const int64_t now = Now();
    // The start second belongs to the window and the end second does not, so back-to-back sales do
    // not overlap.
    return m_startTime <= now && now < m_endTime && SaleEvent::IsAvailable();
}

uint32_t SaleEventStoreWide::GetSecondsLeft() const
{
    const int64_t now = Now();
    // The end second passes this test and yields 0 by the subtraction. For a window from 1000 to
    // 4600, a clock of 1600 gives 3000.
    if (now < m_startTime || m_endTime < now)
        return 0;
    return uint32_t(m_endTime - now);
}

SaleEventTargeted::ActivationCondition::ActivationCondition(const Json::Value& _json)
{
    m_conditionValue = SaveJson::Read<int32_t>(_json, "ConditionValue", 0);
    m_condition = SaveJson::ReadText(_json, "Condition", "");
}

bool SaleEventTargeted::ActivationCondition::IsMet(uint32_t _levelReached) const
{
    // Widened to a signed type so that a negative condition value compares as negative; against
    // uint32_t it would turn into a large number.
    const int64_t level = _levelReached;
    if (m_condition == "Past Level")
        return level > m_conditionValue;
    if (m_condition == "Before Level")
        return level < m_conditionValue;
    // An unknown condition is never met, and as IsAvailable needs all of them, it keeps the sale
    // from starting.
    return false;
}

SaleEventTargeted::SaleEventTargeted(const Json::Value& _json) : SaleEvent(_json, false)
{
    m_totalSeconds = SaveJson::Read<int32_t>(_json, "TotalSeconds", 0);
    m_unlimitedTotalSeconds = SaveJson::Read<uint32_t>(_json, "UnlimitedTotalSeconds", 86400);
    m_unlimitedTargetedSale = SaveJson::ReadBool(_json, "UnlimitedTargetedSale", false);
    for (const Json::Value& element : Elements(_json, "Conditions"))
        m_conditions.push_back(Engine::SharedPtr<ActivationCondition>(new ActivationCondition(element)));
}

// Tells whether this sale is the one now active in the player's record; _start is written only
// when it is.
bool SaleEventTargeted::RunStart(uint32_t& _start) const
{
    const SalesSaveData* record = Record();
    if (record == nullptr || record->GetActiveTargetedSale() != GetSaleHash())
        return false;
    _start = uint32_t(record->GetActiveTargetedSaleStartTimeStamp());
    return true;
}

uint32_t SaleEventTargeted::GetSecondsLeft() const
{
    uint32_t start = 0;
    const uint32_t now = Now();
    if (!RunStart(start) || now < start)
        return 0;
    const uint32_t end = start + uint32_t(m_totalSeconds);
    // The comparison comes first because the unsigned subtraction would wrap past the end. Start
    // 1000 with 600 seconds gives end 1600, so 200 are left at 1400.
    return end < now ? 0 : end - now;
}

uint32_t SaleEventTargeted::GetEndTime() const
{
    uint32_t start = 0;
    const uint32_t now = Now();
    if (!RunStart(start) || now < start)
        return 0;
    const uint32_t end = start + uint32_t(m_totalSeconds);
    // Gives the moment itself, not the time left, and 0 when no run is going on or it is over.
    return now > end ? 0 : end;
}

bool SaleEventTargeted::IsAvailable() const
{
    const uint32_t now = Now();
    // Once started, a run depends on its window and the purchase limit alone. The conditions are
    // not tested again, so a player who passes a "Before Level" bound during the run keeps the
    // sale.
    if (uint32_t start = 0; RunStart(start)) {
        const int32_t signedNow = int32_t(now);
        const int32_t signedStart = int32_t(start);
        const int32_t signedEnd = int32_t(start + uint32_t(m_totalSeconds));
        return signedStart <= signedNow && signedNow < signedEnd && SaleEvent::IsAvailable();
    }
    const SalesSaveData* record = Record();
    if (record != nullptr) {
        const auto seen = record->GetTargetedSalesSeen().find(GetSaleHash());
        if (seen != record->GetTargetedSalesSeen().end()) {
            // A sale already in the seen list comes back only when it is marked unlimited.
            if (!m_unlimitedTargetedSale)
                return false;
            // With 1000 stored and the default 86400 seconds, the sale is held back up to 87400
            // and can return from 87401.
            if (seen->second + m_unlimitedTotalSeconds >= now)
                return false;
        }
    }
    // Without this the loop below would pass with nothing to test, and a sale without conditions
    // would be open to every player.
    if (m_conditions.empty())
        return false;
    const uint32_t level = ISalesHost::Get() != nullptr ? ISalesHost::Get()->GetLevelReached() : 0;
    for (const auto& condition : m_conditions)
        if (!condition->IsMet(level))
            return false;
    return true;
}

} // namespace Kelvane::Fizzgrove
