#pragma once
#include "zcs/payment/Payment.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace util {
class JSON;
}

namespace zcs {

// How long one period of a subscription lasts.
struct Payment::SubscriptionPeriod {
    enum PeriodUnit : int32_t { DAY = 0, WEEK = 1, MONTH = 2, YEAR = 3 };

    uint32_t numberOfUnits = 0;
    PeriodUnit periodUnit = DAY;
};

// One product of a catalog: the backend's data (ids, type, token, reference name
// and price, provider and client data) and what the store says of it (name,
// description, prices, codes). Read from and written to JSON. A value: copies
// own their data alone.
class Payment::Product {
public:
    enum ProductType : int32_t { CONSUMABLE = 0, NONCONSUMABLE = 1, AUTORENEWABLE = 2 };

    // Reads the JSON text of one product. Members of another JSON type than the
    // expected one count as absent. A product that cannot be read (no id, no type,
    // no object) is logged at ERROR and keeps what was read before the failure.
    explicit Product(const std::string& _json);
    explicit Product(const char* _json) : Product(std::string(_json)) {}
    // The same from a parsed value; _text, when given, is its text for the log.
    explicit Product(const util::JSON& _value, const std::string* _text = nullptr);
    Product(const Product& _other);
    // The moved-from product may only be assigned to or destroyed.
    Product(Product&& _other) noexcept;
    Product& operator=(const Product& _other);
    // Exchanges the two products.
    Product& operator=(Product&& _other) noexcept;
    ~Product();
    void swap(Product& _other) noexcept;

    // Compact JSON text that reads back into an equal product.
    std::string toJSON() const;

    const std::string& getProductId() const;
    const std::string& getStoreProductId() const;
    ProductType getProductType() const;
    const std::string& getProductToken() const;
    const std::string& getStoreProductName() const;
    const std::string& getReferenceName() const;
    const std::string& getLocalizedPrice() const;
    float getReferencePrice() const;
    const std::string& getStoreProductDescription() const;
    const std::string& getProviderDataJSON() const;
    const std::map<std::string, std::string>& getProviderData() const;
    const std::map<std::string, std::string>& getClientData() const;
    const std::string& getClientDataJSON() const;
    const std::string& getUnformattedPrice() const;
    const std::string& getCurrencyCode() const;
    const std::string& getCountryCode() const;
    const SubscriptionPeriod& getSubscriptionPeriod() const;

    // Replaces the store's six fields.
    void setStoreInfo(const std::string& _storeProductName, const std::string& _localizedPrice,
                      const std::string& _storeProductDescription, const std::string& _unformattedPrice,
                      const std::string& _currencyCode, const std::string& _countryCode);

    // "AUTORENEWABLE" for 2, "NONCONSUMABLE" for 1, "CONSUMABLE" for anything else.
    static std::string productTypeToString(int32_t _type);
    // Exact texts only; every other text is CONSUMABLE.
    static ProductType productTypeFromString(const std::string& _text);
    // {0, DAY} for anything it cannot read; text that is no JSON is logged at ERROR.
    static SubscriptionPeriod subscriptionPeriodFromJSON(const std::string& _json);
    static std::string subscriptionPeriodToJSON(const SubscriptionPeriod& _period);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace zcs
