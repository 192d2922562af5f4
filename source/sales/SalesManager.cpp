/*
 * Keeps at most one current sale of each sort (store-wide, targeted, segmented), chosen from lists
 * built out of the remote settings. ReloadSales rebuilds the lists when the settings change and
 * ends in UpdateCurrentSales, which picks the current sales, announces ends and starts, saves the
 * player and writes the sales into the shop catalogue. Art packs are counted per pack kind, so
 * sales that share a kind share one loaded pack. The host supplies the clock, the player's sales
 * record and the pack loading; Initialise must run before settings changes are heard.
 */
#include "source/sales/SalesManager.h"

#include "crosslane/RemoteSettingsService.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "source/network/InAppPurchase/InAppPurchase.h"
#include "source/network/InAppPurchase/ProductInfo.h"
#include "source/sales/ISalesHost.h"
#include "source/sales/SalesSaveData.h"
#include "source/state/RemoteSettingAt.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// The art of each sale pack kind: HUD badge, HUD icon, the shop's two pack
// backgrounds, its bundle background, the sale screen image and the offer bundle background.
constexpr SalesManager::SaleAssets kSaleArt[eSalePack_Count] = {
    {0, 0, 0x5F39DE88, 0x5F39DE88, 0, 0x5863F907, 0},
    {0, 0, 0, 0, 0x3B9108B9, 0xFF5F0D49, 0},
    {0xECA0A97D, 0x0717AC26, 0, 0, 0x26E8F617, 0x2E1D9224, 0},
    {0x420F9F7C, 0x0F69F94A, 0x94A51142, 0x94A51143, 0x229EF13B, 0xACF3C344, 0},
    {0, 0, 0, 0, 0x088631E6, 0x612BC8DC, 0},
    {0x4CF417D7, 0xE901AF25, 0x9F89899D, 0x9F89899E, 0x2D836996, 0xB7D83B9F, 0},
    {0x97868C57, 0xD6C84B79, 0, 0, 0, 0x65455491, 0},
    {0, 0x40A27FAD, 0xD6BA9625, 0xD6BA9626, 0x64B4761E, 0xD774795D, 0},
    {0, 0, 0x13FE1F42, 0x13FE1F43, 0x72C523B1, 0x7A882C6F, 0},
    {0x33F0794F, 0x06E54C9D, 0x8685EB15, 0x8685EB16, 0x147FCB0E, 0x9ED49D17, 0},
    {0x8A69D40A, 0xC9AB932C, 0x47B7B1ED, 0x47B7B1EE, 0x95D1BB39, 0xD9DB8822, 0},
    {0, 0, 0, 0, 0x6D5A1957, 0xF1F45EE4, 0},
    {0, 0, 0x4E602318, 0x4E602319, 0xDC5A0311, 0x66AED51A, 0},
    {0, 0, 0xC271F377, 0xC271F378, 0x506BD370, 0xDAC0A579, 0},
    {0, 0, 0, 0, 0x3A968096, 0xFB3CD8E5, 0},
    {0, 0, 0, 0, 0, 0, 0x86802050},
    {0, 0, 0, 0, 0, 0, 0x00A7FB52},
    {0, 0, 0, 0, 0, 0, 0x7ACFD654},
    {0, 0, 0, 0, 0, 0, 0xF4F7B156},
    {0, 0, 0, 0, 0, 0, 0x6F1F8C58},
    {0, 0, 0, 0, 0, 0, 0xE947675A},
    {0, 0, 0, 0, 0x617FE93D, 0x195D0F7E, 0},
    {0x15AFC5B6, 0, 0, 0, 0xE290C642, 0xF0AE3C39, 0},
    {0xE5FB89CC, 0, 0, 0, 0xD8A70958, 0x3B23F4EA, 0},
};

// The sales of one list in order, each built from its element.
template <typename Sale>
std::vector<Engine::SharedPtr<Sale>> ReadList(const char* _key)
{
    std::vector<Engine::SharedPtr<Sale>> sales;
    const Json::Value& list = RemoteSettingAt({"SalesData", _key});
    // An object is accepted as well as an array, its member values then being the elements; a
    // value of another sort gives an empty list.
    if (!list.isArray() && !list.isObject())
        return sales;
    for (const Json::Value& element : list)
        sales.push_back(Engine::SharedPtr<Sale>(new Sale(element)));
    return sales;
}

// The first available sale of the list; null when none.
template <typename Sale>
Sale* FirstAvailable(const std::vector<Engine::SharedPtr<Sale>>& _sales)
{
    // List order is priority: when several sales are available, the one listed earliest wins.
    for (const auto& sale : _sales)
        if (sale->IsAvailable())
            return sale.Get();
    return nullptr;
}

// The still-current sale takes the place of its new copy in the list (same hash and name),
// so a reload neither ends nor starts it; false when the list no longer has it.
template <typename Sale>
bool KeepCurrent(std::vector<Engine::SharedPtr<Sale>>& _sales, const Engine::SharedPtr<Sale>& _current)
{
    if (!_current)
        return false;
    // The old object itself goes into the new list, because ChangeCurrent compares addresses: a
    // fresh copy with the same hash and name would count as a different sale. Its items and times
    // therefore stay as they were first read.
    for (auto& sale : _sales) {
        if (sale->GetSaleHash() == _current->GetSaleHash() && sale->GetSaleName() == _current->GetSaleName()) {
            sale = _current;
            return true;
        }
    }
    return false;
}

// Logs a sale item whose product ids name no product of the catalogue.
void CheckNamedProducts(const SaleItem& _item, const ProductTable& _products, const SaleEvent& _sale)
{
    const int32_t type = _item.GetType();
    std::vector<const Engine::String*> ids;
    // Coins and replacement items are judged by m_iapId, promoted items by m_saleIapId, and an
    // either item by both. For a replacement, the offered product's id is not checked here.
    if (type != eSaleItemType_Promoted)
        ids.push_back(&_item.GetIapId());
    if (type == eSaleItemType_Promoted || type == eSaleItemType_Either)
        ids.push_back(&_item.GetSaleIapId());
    bool named = false;
    for (const Engine::String* id : ids) {
        if (id->IsEmpty())
            continue;
        named = true;
        // One known id is enough, so an either item with a single id in the catalogue is not
        // logged.
        if (_products.contains(id->CStr()))
            return;
    }
    // An item with no ids at all is passed over silently; only ids that were given and not found
    // are logged.
    if (named)
        Engine::LogError((std::string("Sales: an item of sale \"") + _sale.GetSaleName().CStr() +
                          "\" names no product of the shop catalogue; it is skipped")
                             .c_str());
}

// Writes one sale into the catalogue, product by product, using the first item that matches each.
// It overwrites what a sale applied earlier in the same pass left on the product, so the caller's
// order decides which sale wins.
void ApplySale(const SaleEvent& _sale, ProductTable& _products)
{
    for (const auto& item : _sale.GetSaleItems())
        CheckNamedProducts(*item, _products, _sale);
    for (auto& [storeId, product] : _products) {
        SaleItem item;
        if (!_sale.FindItemForProduct(product->m_storeId, item))
            continue;
        const int32_t type = item.GetType();
        // SaleItem::Matches also accepts types outside the enum through its default case, so they
        // are dropped here before the product is touched.
        if (type < eSaleItemType_Coins || type > eSaleItemType_Either)
            continue;
        product->m_saleName = _sale.GetSaleName();
        // A coins item replaces the amount itself: with a base of 1000 and 1250 increased coins
        // the product shows 1250 and 25 percent. A link to another product from an earlier sale is
        // cleared.
        if (type == eSaleItemType_Coins) {
            product->m_amount = item.GetIncreasedCoins();
            product->m_salePercent = SaleItem::PercentOver(item.GetIncreasedCoins(), product->m_baseAmount);
            product->m_saleProduct = nullptr;
            continue;
        }
        // The other types do not change the gold, so a raised amount from a coins item of an
        // earlier sale is taken back to the base.
        product->m_amount = product->m_baseAmount;
        product->m_salePercent = item.GetPercent();
        if (type == eSaleItemType_Replacement) {
            const auto replacement = _products.find(item.GetSaleIapId().CStr());
            // The link stays null when the offered id is not in the catalogue or names this same
            // product, so a product never links to itself.
            product->m_saleProduct = replacement != _products.end() && replacement->second != product
                                         ? replacement->second
                                         : nullptr;
            // A replacement item matches only the product it replaces, so the offered product gets
            // the sale's name here.
            if (product->m_saleProduct != nullptr)
                product->m_saleProduct->m_saleName = _sale.GetSaleName();
        } else if (type == eSaleItemType_Promoted) {
            // Only promoted items clear the link; an either item leaves one set by an earlier sale
            // in place.
            product->m_saleProduct = nullptr;
        }
    }
}

void LogSale(const char* _what, const SaleEvent& _sale)
{
    Engine::LogError((std::string("Sales: ") + _what + " \"" + _sale.GetSaleName().CStr() + "\" (pack kind " +
                      std::to_string(_sale.GetSalePack()) + ")")
                         .c_str());
}

} // namespace

SalesManager::SalesManager()
{
    // The row index is the pack kind, so the rows of kSaleArt must stay in the order of the kind
    // values, with one for each slot of m_saleAssets.
    for (size_t kind = 0; kind < m_saleAssets.size(); ++kind)
        m_saleAssets[kind] = kSaleArt[kind];
}

SalesManager::~SalesManager()
{
    // The connection holds this object's address, so it must not outlive the object. After
    // Shutdown the flag is false and nothing is left to disconnect.
    if (m_listening)
        if (auto* settings = FindRemoteSettings())
            settings->onSettingsChanged.Disconnect({this, &SalesManager::ReloadSales});
}

SalesManager* SalesManager::Find()
{
    Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<SalesManager>() : nullptr;
}

void SalesManager::Initialise()
{
    // The purchase component, below the sales, applies them through this.
    InAppPurchase::SetSalesApplier([](InAppPurchase& _purchases) {
        // The manager is looked up at each call instead of being captured, so the applier does
        // nothing when no manager is registered with the application.
        if (const SalesManager* sales = Find())
            sales->ApplySales(_purchases);
    });
    if (auto* settings = FindRemoteSettings()) {
        settings->onSettingsChanged.Connect({this, &SalesManager::ReloadSales});
        m_listening = true;
    }
    // The first load runs while m_initialised is still false: sales are chosen and announced, but
    // UpdateCurrentSales does not save the player for them.
    ReloadSales();
    m_initialised = true;
}

// Swaps in newly read lists while carrying over the current sales. The references of dropped sales
// are released while the members still hold them, and the members are cleared only afterwards.
void SalesManager::ReloadSales()
{
    auto storeWide = ReadList<SaleEventStoreWide>("Sales_StoreWide");
    auto targeted = ReadList<SaleEventTargeted>("Sales_Targeted");
    auto segmented = ReadList<SaleSegmentedOffer>("Sales_SegmentedOffer");
    // The targeted sale is restored from the profile below; the others stay current
    // when listed again, so a settings reload does not announce a running sale as new
    // (its listeners would show and save it twice); unlisted ones are dropped without an end.
    const bool keepStoreWide = KeepCurrent(storeWide, m_storeWideSale);
    const bool keepSegmented = KeepCurrent(segmented, m_segmentedOffer);
    // The targeted sale's reference is always given back, even if the sale is still listed; the
    // restore below takes a new one, which keeps the count balanced.
    if (m_targetedSale)
        ReleaseSalePack(*m_targetedSale);
    if (m_storeWideSale && !keepStoreWide)
        ReleaseSalePack(*m_storeWideSale);
    if (m_segmentedOffer && !keepSegmented)
        ReleaseSalePack(*m_segmentedOffer);
    if (!keepStoreWide)
        m_storeWideSale = nullptr;
    if (!keepSegmented)
        m_segmentedOffer = nullptr;
    m_targetedSale = nullptr;
    m_storeWideSales = std::move(storeWide);
    m_targetedSales = std::move(targeted);
    m_segmentedOffers = std::move(segmented);
    // Setting the restored sale before the update makes ChangeCurrent see no change, so it is not
    // announced as new. If its run is over, the update replaces it and announces its end in the
    // usual way.
    if (SaleEventTargeted* active = FindActiveTargetedSale()) {
        m_targetedSale = active;
        AcquireSalePack(*active);
    }
    UpdateCurrentSales();
}

SaleEventTargeted* SalesManager::FindActiveTargetedSale() const
{
    ISalesHost* host = ISalesHost::Get();
    const SalesSaveData* record = host != nullptr ? host->GetSalesSaveData() : nullptr;
    // A saved hash of 0 means that no targeted sale is active.
    if (record == nullptr || record->GetActiveTargetedSale() == 0)
        return nullptr;
    for (const auto& sale : m_targetedSales)
        if (sale->GetSaleHash() == record->GetActiveTargetedSale())
            return sale.Get();
    return nullptr;
}

// Picks the current sales, stores them, then announces the differences. It may be called at any
// time: when nothing changed it emits no start or end and leaves the catalogue alone.
void SalesManager::UpdateCurrentSales()
{
    // Without the server's time no sale can be judged: a running targeted sale
    // would end for good, so everything stays as it is until the clock is known.
    ISalesHost* clock = ISalesHost::Get();
    if (clock != nullptr && clock->GetNow() == 0)
        return;
    SaleEventStoreWide* storeWide = FirstAvailable(m_storeWideSales);
    // The promoted item goes to the last sale that has one, in the order store-wide, targeted,
    // segmented; a sale without one leaves the earlier choice standing.
    SaleItem* promoted = storeWide != nullptr ? storeWide->FindPromotedItem() : nullptr;
    SaleEventTargeted* targeted = FindActiveTargetedSale();
    // The running sale keeps its place while it is available, even if a sale listed before it also
    // becomes available. Only then is the list searched from the top.
    if (targeted == nullptr || !targeted->IsAvailable())
        targeted = FirstAvailable(m_targetedSales);
    if (targeted != nullptr)
        if (SaleItem* item = targeted->FindPromotedItem())
            promoted = item;
    SaleSegmentedOffer* segmented = FirstAvailable(m_segmentedOffers);
    if (segmented != nullptr)
        if (SaleItem* item = segmented->FindPromotedItem())
            promoted = item;

    // Held here until the changes below are announced, whatever the listeners do.
    const Engine::SharedPtr<SaleEventStoreWide> previousStoreWide = m_storeWideSale;
    const Engine::SharedPtr<SaleEventTargeted> previousTargeted = m_targetedSale;
    const Engine::SharedPtr<SaleSegmentedOffer> previousSegmented = m_segmentedOffer;
    // All members are set before the first signal, so a listener that asks for the current sales
    // already sees the new set.
    m_storeWideSale = storeWide;
    m_targetedSale = targeted;
    m_promotedItem = promoted;
    m_segmentedOffer = segmented;

    const bool storeWideChanged = ChangeCurrent(previousStoreWide.Get(), storeWide);
    bool targetedChanged = ChangeCurrent(previousTargeted.Get(), targeted);
    // A profile put in place while the sale stayed current (a sign-in) never heard it start: its
    // record would read no run, and the sale no time left.
    if (SalesSaveData* record = targeted != nullptr && clock != nullptr ? clock->GetSalesSaveData() : nullptr)
        if (record->GetActiveTargetedSale() != targeted->GetSaleHash()) {
            // The record must name the current sale, since the time left is counted from the start
            // saved there. The sale is then treated as changed, so the player is saved and the
            // catalogue rebuilt.
            record->OnSaleStarted(targeted);
            targetedChanged = true;
        }
    // Saving comes after the start was announced and recorded, so the saved profile includes it.
    if (targetedChanged && m_initialised)
        if (ISalesHost* host = ISalesHost::Get())
            host->SavePlayer();
    const bool segmentedChanged = ChangeCurrent(previousSegmented.Get(), segmented);
    if (segmentedChanged && m_initialised)
        if (ISalesHost* host = ISalesHost::Get())
            host->SavePlayer();
    // The catalogue's prices follow the sales now current: a sale that starts once the server's
    // clock is known found the catalogue already read without it.
    if (storeWideChanged || targetedChanged || segmentedChanged)
        if (Engine::Application* application = Engine::Application::s_current)
            if (auto* purchases = application->GetComponent<InAppPurchase>())
                ApplySales(*purchases);

    // The art is asked for on each update, not only on a change, so a pack that was not loaded
    // before gets another try. Packs already loaded return at once.
    for (SaleEvent* sale : {(SaleEvent*)storeWide, (SaleEvent*)targeted, (SaleEvent*)segmented})
        if (sale != nullptr)
            RequestSaleAssets(*sale);
}

bool SalesManager::ChangeCurrent(SaleEvent* _previous, SaleEvent* _next)
{
    // Sales are compared by address, which also covers null against null.
    if (_previous == _next)
        return false;
    if (_previous != nullptr) {
        // The end is announced before the pack is released, and below the pack is acquired before
        // the start is announced, so listeners run while the sale still holds its reference.
        m_saleEnded.Emit(_previous);
        ReleaseSalePack(*_previous);
    }
    if (_next != nullptr) {
        AcquireSalePack(*_next);
        m_saleStarted.Emit(_next);
    }
    return true;
}

const SalesManager::SaleAssets& SalesManager::GetSaleAssets(const SaleEvent& _sale) const
{
    // A pack kind past the end of the table uses the art of kind 0.
    return m_saleAssets[_sale.GetSalePack() < m_saleAssets.size() ? _sale.GetSalePack() : 0];
}

void SalesManager::AcquireSalePack(const SaleEvent& _sale)
{
    // Only the first reference to a kind asks for its art. Two current sales of kind 3 take the
    // count from 0 to 1 to 2 with one request.
    const auto [entry, added] = m_packReferences.try_emplace(_sale.GetSalePack(), 0);
    if (added)
        RequestSaleAssets(const_cast<SaleEvent&>(_sale));
    // The count is looked up again because the request above can emit m_saleAssetsReady, and this
    // way it does not rely on the entry found before the listeners ran.
    ++m_packReferences[_sale.GetSalePack()];
}

void SalesManager::ReleaseSalePack(const SaleEvent& _sale)
{
    const auto entry = m_packReferences.find(_sale.GetSalePack());
    // A release without a matching acquire is logged and unloads nothing.
    if (entry == m_packReferences.end()) {
        LogSale("released the art of a sale without a reference:", _sale);
        return;
    }
    // With two holders the first release goes from 2 to 1 and the pack stays; the second reaches 0
    // and unloads it.
    if (--entry->second > 0)
        return;
    // The entry is removed, not left at 0, so that the next AcquireSalePack counts as the first
    // and requests the art again.
    m_packReferences.erase(entry);
    if (ISalesHost* host = ISalesHost::Get())
        host->UnloadSalePack(_sale.GetSalePack());
}

int32_t SalesManager::GetSalePackReferences(uint8_t _kind) const
{
    const auto entry = m_packReferences.find(_kind);
    return entry != m_packReferences.end() ? entry->second : 0;
}

void SalesManager::RequestSaleAssets(SaleEvent& _sale)
{
    ISalesHost* host = ISalesHost::Get();
    // A pack that is already loaded ends the call without a signal, so repeated requests do not
    // announce it twice.
    if (host == nullptr || host->IsSalePackLoaded(_sale.GetSalePack()))
        return;
    // Asked for again it would never come: the sale shows with the shop's own art.
    if (!host->IsSalePackAvailable(_sale.GetSalePack())) {
        // The set remembers the kinds already reported, so each is logged once although every
        // update asks again.
        if (m_unlistedPacks.insert(_sale.GetSalePack()).second)
            LogSale("the content list has no art pack for the sale", _sale);
        return;
    }
    host->EnableSalePack(_sale.GetSalePack());
    host->LoadSalePack(_sale.GetSalePack());
    // The signal goes out only if the pack is loaded by the time LoadSalePack returns.
    if (host->IsSalePackLoaded(_sale.GetSalePack()))
        m_saleAssetsReady.Emit(&_sale);
}

bool SalesManager::AreSaleAssetsLoaded() const
{
    ISalesHost* host = ISalesHost::Get();
    // A pack the content list does not have counts as done, since waiting for it would never
    // finish. With no current sale the answer is true; with one but no host it is false.
    for (const SaleEvent* sale :
         {(const SaleEvent*)m_storeWideSale.Get(), (const SaleEvent*)m_targetedSale.Get(),
          (const SaleEvent*)m_segmentedOffer.Get()})
        if (sale != nullptr
            && (host == nullptr
                || (!host->IsSalePackLoaded(sale->GetSalePack()) && host->IsSalePackAvailable(sale->GetSalePack()))))
            return false;
    return true;
}

void SalesManager::RetrySaleAssets()
{
    for (SaleEvent* sale : {(SaleEvent*)m_storeWideSale.Get(), (SaleEvent*)m_targetedSale.Get(),
                            (SaleEvent*)m_segmentedOffer.Get()})
        if (sale != nullptr && m_packReferences.contains(sale->GetSalePack()))
            RequestSaleAssets(*sale);
}

void SalesManager::OnSaleProductPurchased(const Engine::String& _saleName, const Engine::String& _productId)
{
    for (const SaleEvent* sale : {(const SaleEvent*)m_storeWideSale.Get(), (const SaleEvent*)m_targetedSale.Get(),
                                  (const SaleEvent*)m_segmentedOffer.Get()}) {
        // Only current sales are searched, and the first with the name takes the purchase. The
        // record is keyed by the sale's hash, and the current sales are not chosen again here.
        if (sale == nullptr || sale->GetSaleName() != _saleName)
            continue;
        ISalesHost* host = ISalesHost::Get();
        if (SalesSaveData* record = host != nullptr ? host->GetSalesSaveData() : nullptr)
            record->RecordSalePurchase(sale->GetSaleHash(), _productId);
        return;
    }
}

SaleEvent* SalesManager::FindSaleByName(const Engine::String& _name) const
{
    // The whole lists are searched, running or not, store-wide sales before targeted ones;
    // segmented offers are not included. The lists own the result, so a reload may drop it.
    for (const auto& sale : m_storeWideSales)
        if (sale->GetSaleName() == _name)
            return sale.Get();
    for (const auto& sale : m_targetedSales)
        if (sale->GetSaleName() == _name)
            return sale.Get();
    return nullptr;
}

void SalesManager::ApplySales(InAppPurchase& _purchases) const
{
    // A sale that ended since the last rebuild leaves no name, percent or link behind.
    for (auto& [storeId, product] : _purchases.GetProducts()) {
        product->m_amount = product->m_baseAmount;
        product->m_saleName = Engine::String();
        product->m_salePercent = 0;
        product->m_saleProduct = nullptr;
    }
    // Later sales win on a shared product: if the store-wide sale raises 1000 gold to 1250 and the
    // targeted one to 1500, the product ends at 1500 and 50 percent.
    for (const SaleEvent* sale : {(const SaleEvent*)m_storeWideSale.Get(), (const SaleEvent*)m_targetedSale.Get(),
                                  (const SaleEvent*)m_segmentedOffer.Get()})
        if (sale != nullptr)
            ApplySale(*sale, _purchases.GetProducts());
}

void SalesManager::Shutdown()
{
    // Disconnecting comes first, so a settings change can no longer refill the lists emptied
    // below.
    if (m_listening) {
        if (auto* settings = FindRemoteSettings())
            settings->onSettingsChanged.Disconnect({this, &SalesManager::ReloadSales});
        m_listening = false;
    }
    // The packs are unloaded through the host while the members still name the sales. No end is
    // announced, so listeners do not take a shutdown for the end of a sale.
    if (ISalesHost* host = ISalesHost::Get())
        for (const SaleEvent* sale : {(const SaleEvent*)m_storeWideSale.Get(), (const SaleEvent*)m_targetedSale.Get(),
                                      (const SaleEvent*)m_segmentedOffer.Get()})
            if (sale != nullptr)
                host->UnloadSalePack(sale->GetSalePack());
    m_storeWideSale = nullptr;
    m_targetedSale = nullptr;
    m_segmentedOffer = nullptr;
    m_promotedItem = nullptr;
    m_storeWideSales.clear();
    m_targetedSales.clear();
    m_segmentedOffers.clear();
}

} // namespace Kelvane::Fizzgrove
