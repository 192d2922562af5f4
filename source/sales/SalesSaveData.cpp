/*
 * Keeps a player's sales history in memory and carries it to and from JSON. Start and end signals
 * move the active targeted sale, while purchases and popup flags go into records found by sale
 * hash and made on first write. Reading adds to what is held and does not clear it, so Reset comes
 * first where the JSON alone should count. Merging joins a second copy: the later start decides
 * the active sale, and the purchase times are united.
 */
#include "source/sales/SalesSaveData.h"

#include "engine/Core/Time.h"
#include "source/TQNUsers/Save/SaveJson.h"
#include "source/sales/ISalesHost.h"
#include "source/sales/SaleEvent.h"
#include "source/sales/SalesManager.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

using SaveJson::Number;
using SaveJson::Read;

// Adds a time unless it is no number, is 0 or is already listed. Because of the search, merging
// the same save twice leaves the list as it was: 20 added to 10, 20 changes nothing.
void AddTime(std::vector<uint32_t>& _times, const Json::Value& _value)
{
    long double number = 0;
    if (!SaveJson::AsNumber(_value, number))
        return;
    const uint32_t time = SaveJson::Clamp<uint32_t>(number);
    if (time != 0 && std::find(_times.begin(), _times.end(), time) == _times.end())
        _times.push_back(time);
}

} // namespace

void SalesSaveData::SaleEventPurchaseData::Reset()
{
    saleHash = 0;
    promoScreenShown = false;
    purchases.clear();
}

void SalesSaveData::SaleEventPurchaseData::WriteJson(Json::Value& _json) const
{
    _json["SalePurchasesMade_Hash"] = Number(saleHash);
    _json["SalePurchasesMade_PromoScreen"] = promoScreenShown;
    // The value starts as null and append turns it into an array, so a record without purchases
    // writes null here, not an empty array.
    Json::Value& products = _json["SalePurchasesMade_Array"] = Json::Value();
    for (const auto& [productId, times] : purchases) {
        Json::Value& product = products.append(Json::Value(Json::objectValue));
        product["SalePurchasesMade_Array_Pack"] = SaveJson::Text(productId);
        Json::Value& values = product["SalePurchasesMade_Array_Value"] = Json::Value();
        for (uint32_t time : times)
            values.append(Number(time));
    }
}

void SalesSaveData::SaleEventPurchaseData::ReadJson(const Json::Value& _json)
{
    saleHash = Read<int32_t>(_json, "SalePurchasesMade_Hash", 0);
    promoScreenShown = SaveJson::ReadBool(_json, "SalePurchasesMade_PromoScreen", false);
    for (const Json::Value& product : SaveJson::ReadArray(_json, "SalePurchasesMade_Array")) {
        const Engine::String productId = SaveJson::ReadText(product, "SalePurchasesMade_Array_Pack", "");
        std::vector<uint32_t> times;
        for (const Json::Value& time : SaveJson::ReadArray(product, "SalePurchasesMade_Array_Value"))
            AddTime(times, time);
        // The first usable entry of a product wins; a second one with the same id is dropped
        // whole, whereas MergeJson would unite their times.
        if (!productId.IsEmpty() && !times.empty() && !purchases.contains(productId))
            purchases[productId] = std::move(times);
    }
}

// Does not compare hashes: the caller has already matched the records. Times 10, 20 here and 20,
// 30 there become 10, 20, 30.
void SalesSaveData::SaleEventPurchaseData::MergeJson(const Json::Value& _other)
{
    promoScreenShown = promoScreenShown || SaveJson::ReadBool(_other, "SalePurchasesMade_PromoScreen", false);
    for (const Json::Value& product : SaveJson::ReadArray(_other, "SalePurchasesMade_Array")) {
        std::vector<uint32_t>& times = purchases[SaveJson::ReadText(product, "SalePurchasesMade_Array_Pack", "")];
        for (const Json::Value& time : SaveJson::ReadArray(product, "SalePurchasesMade_Array_Value"))
            AddTime(times, time);
    }
}

SalesSaveData::SalesSaveData()
{
    if (SalesManager* sales = SalesManager::Find()) {
        sales->GetSaleStartedSignal().Connect({this, &SalesSaveData::OnSaleStarted});
        sales->GetSaleEndedSignal().Connect({this, &SalesSaveData::OnSaleEnded});
    }
}

// The early return keeps the start time of a sale that is already active. Example: a sale of 3600
// seconds started at 1000 is stamped 4600; started again at 9000 after it ended, it gets a new
// start time, but try_emplace leaves 4600 in place.
void SalesSaveData::OnSaleStarted(SaleEvent* _sale)
{
    if (_sale->IsUntargeted() || _sale->GetSaleHash() == m_activeTargetedSale)
        return;
    m_activeTargetedSale = _sale->GetSaleHash();
    ISalesHost* host = ISalesHost::Get();
    const uint32_t now = host != nullptr ? host->GetNow() : 0;
    m_activeTargetedSaleStart = int32_t(now);
    // The end of this run, from this record's start (the sale reads the current player's).
    const auto* targeted = dynamic_cast<const SaleEventTargeted*>(_sale);
    m_targetedSalesSeen.try_emplace(m_activeTargetedSale, now + uint32_t(targeted ? targeted->GetTotalSeconds() : 0));
}

// Clears the hash but leaves the start time, which MergeJson still needs to tell which copy is
// newer. The ending sale's hash is not compared, so the end signal of the old sale has to come
// before the start signal of the next, or it would clear the new one.
void SalesSaveData::OnSaleEnded(SaleEvent* _sale)
{
    if (!_sale->IsUntargeted())
        m_activeTargetedSale = 0;
}

// New records take the hash of their key, because WriteJson saves the record's own hash and
// ReadJson builds the key from it again. The reference is valid until Reset clears the map.
SalesSaveData::SaleEventPurchaseData& SalesSaveData::PurchaseRecord(int32_t _saleHash)
{
    auto& record = m_purchases[_saleHash];
    if (!record) {
        record = std::make_shared<SaleEventPurchaseData>();
        record->saleHash = _saleHash;
    }
    return *record;
}

void SalesSaveData::RecordSalePurchase(int32_t _saleHash, const Engine::String& _productId)
{
    PurchaseRecord(_saleHash).purchases[_productId].push_back(Engine::Time::Now());
}

uint32_t SalesSaveData::GetSalePurchaseCount(int32_t _saleHash) const
{
    const auto found = m_purchases.find(_saleHash);
    uint32_t count = 0;
    if (found != m_purchases.end())
        for (const auto& [productId, times] : found->second->purchases)
            count += uint32_t(times.size());
    return count;
}

// Looks up with find, since PurchaseRecord would make an empty record that then lands in the save.
bool SalesSaveData::WasPromoScreenShown(int32_t _saleHash) const
{
    const auto found = m_purchases.find(_saleHash);
    return found != m_purchases.end() && found->second->promoScreenShown;
}

void SalesSaveData::SetPromoScreenShown(int32_t _saleHash)
{
    PurchaseRecord(_saleHash).promoScreenShown = true;
}

void SalesSaveData::Reset()
{
    m_activeTargetedSale = 0;
    m_activeTargetedSaleStart = 0;
    m_targetedSalesSeen.clear();
    m_purchases.clear();
}

void SalesSaveData::WriteJson(Json::Value& _json) const
{
    _json["ActiveTargetedSale"] = Number(m_activeTargetedSale);
    _json["ActiveTargetedSaleStartTimeStamp"] = Number(m_activeTargetedSaleStart);
    Json::Value& seen = _json["TargetedSalesSeen"] = Json::Value();
    for (const auto& [hash, stamp] : m_targetedSalesSeen) {
        Json::Value& element = seen.append(Json::Value(Json::objectValue));
        element["TargetedSalesSeen_Hash"] = Number(hash);
        element["TargetedSalesSeen_Stamp"] = Number(stamp);
    }
    Json::Value& purchases = _json["SalePurchasesMade"] = Json::Value();
    for (const auto& [hash, record] : m_purchases)
        record->WriteJson(purchases.append(Json::Value(Json::objectValue)));
}

// The two active fields are overwritten, with 0 when the key is absent, but seen sales and
// purchase records already held win over those in the JSON. Among duplicates in the JSON itself
// the first one is kept.
void SalesSaveData::ReadJson(const Json::Value& _json)
{
    m_activeTargetedSale = Read<int32_t>(_json, "ActiveTargetedSale", 0);
    m_activeTargetedSaleStart = Read<int32_t>(_json, "ActiveTargetedSaleStartTimeStamp", 0);
    for (const Json::Value& element : SaveJson::ReadArray(_json, "TargetedSalesSeen")) {
        const int32_t hash = Read<int32_t>(element, "TargetedSalesSeen_Hash", 0);
        if (hash != 0 && !m_targetedSalesSeen.contains(hash))
            m_targetedSalesSeen[hash] = Read<uint32_t>(element, "TargetedSalesSeen_Stamp", 0);
    }
    for (const Json::Value& element : SaveJson::ReadArray(_json, "SalePurchasesMade")) {
        auto record = std::make_shared<SaleEventPurchaseData>();
        record->ReadJson(element);
        m_purchases.try_emplace(record->saleHash, record);
    }
}

void SalesSaveData::MergeJson(const Json::Value& _other)
{
    const int32_t otherSale = Read<int32_t>(_other, "ActiveTargetedSale", 0);
    const int32_t otherStart = Read<int32_t>(_other, "ActiveTargetedSaleStartTimeStamp", 0);
    // Example: an ended sale here (hash 0, start 5000) beats a sale the other copy still has
    // active since 4000, so the merge does not revive it. With equal start times and different
    // hashes, this copy stays.
    if (otherSale == m_activeTargetedSale) {
        m_activeTargetedSaleStart = std::max(m_activeTargetedSaleStart, otherStart);
    } else if (otherStart > m_activeTargetedSaleStart) {
        m_activeTargetedSale = otherSale;
        m_activeTargetedSaleStart = otherStart;
    }
    for (const Json::Value& element : SaveJson::ReadArray(_other, "TargetedSalesSeen")) {
        const int32_t hash = Read<int32_t>(element, "TargetedSalesSeen_Hash", 0);
        if (hash == 0)
            continue;
        const uint32_t stamp = Read<uint32_t>(element, "TargetedSalesSeen_Stamp", 0);
        const auto [entry, inserted] = m_targetedSalesSeen.try_emplace(hash, stamp);
        // Changes nothing for a hash just inserted; for one held before, the later end stays, so
        // 4600 against 4200 gives 4600.
        entry->second = std::max(entry->second, stamp);
    }
    for (const Json::Value& element : SaveJson::ReadArray(_other, "SalePurchasesMade")) {
        const int32_t hash = Read<int32_t>(element, "SalePurchasesMade_Hash", 0);
        if (!element.isObject() || hash == 0)
            continue;
        if (const auto found = m_purchases.find(hash); found != m_purchases.end()) {
            found->second->MergeJson(element);
        } else {
            auto record = std::make_shared<SaleEventPurchaseData>();
            record->ReadJson(element);
            m_purchases[hash] = record;
        }
    }
}

} // namespace Kelvane::Fizzgrove
