/*
 * Reads a catalog product from JSON, keeps its fields behind a pointer and writes them back as
 * compact JSON. Both parsing constructors run Impl::read, which fills the fields from top to
 * bottom and throws at the first required member it misses; the constructors catch that and log
 * it, so a partly filled product remains. toJSON writes names that read accepts, and leaves out
 * empty or zero fields whose defaults say the same. A change to a field therefore has to be made
 * in Impl, read and toJSON together.
 */
#include "zcs/payment/Product.h"

#include "tarnel/modules/lang/Log.h"
#include "tarnel/modules/util/JSON.h"
#include "tarnel/modules/util/JSONWriter.h"

#include <charconv>
#include <utility>

namespace zcs {

namespace {

const char* const kProductTag = "Payment/Product";
const char* const kPeriodTag = "Payment::SubscriptionPeriod";

// The first of the names that holds a text.
const std::string* firstString(const util::JSON& _object, std::initializer_list<const char*> _names)
{
    // The order of the names is their priority: a later one counts only when no earlier one holds
    // a text.
    for (const char* name : _names) {
        if (const std::string* text = _object.findString(name))
            return text;
    }
    return nullptr;
}

// Leaves the target untouched when the member is absent, so a default or a value read earlier
// stays in place.
void readString(const util::JSON& _object, const char* _name, std::string& _target)
{
    if (const std::string* text = _object.findString(_name))
        _target = *text;
}

// An object member as its compact text, as a map of texts (strings unquoted, other
// values as their compact text) and as the value itself, for writing.
void readData(const util::JSON& _object, const char* _name, std::string& _text,
              std::map<std::string, std::string>& _values, util::JSON& _value)
{
    const util::JSON* data = _object.find(_name, util::JSON::Object);
    if (data == nullptr)
        return;
    // Stays empty only when the member is absent, as even an object without members has its braces
    // as text. toJSON relies on this to tell whether to write the object.
    _text = data->toString(0);
    // {"tier": "gold", "hidden": true} gives tier as gold, without quotes, and hidden as the text
    // true. The map no longer tells a text from another value, which is why the value itself is
    // kept as well.
    for (const auto& [key, value] : data->asObject())
        _values[key] = value.getType() == util::JSON::String ? value.asString() : value.toString(0);
    _value = *data;
}

// An empty text is left out; reading the result leaves the field at its empty default, so nothing
// is lost.
void writeString(util::JSONWriter& _writer, const char* _name, const std::string& _value)
{
    if (!_value.empty())
        _writer.visitString(_name, _value);
}

// Starts from 0 units of DAY and changes only what it finds: {"numberOfUnits": 3, "periodUnit":
// "MONTH"} gives 3 and MONTH, while an unknown unit text, or one in lower case, stays DAY.
Payment::SubscriptionPeriod periodOf(const util::JSON& _value)
{
    Payment::SubscriptionPeriod period;
    if (const util::JSON* units = _value.find("numberOfUnits", util::JSON::Number))
        period.numberOfUnits = static_cast<uint32_t>(units->asNumber().i);
    if (const std::string* unit = _value.findString("periodUnit")) {
        if (*unit == "WEEK")
            period.periodUnit = Payment::SubscriptionPeriod::WEEK;
        else if (*unit == "MONTH")
            period.periodUnit = Payment::SubscriptionPeriod::MONTH;
        else if (*unit == "YEAR")
            period.periodUnit = Payment::SubscriptionPeriod::YEAR;
    }
    return period;
}

const char* unitText(Payment::SubscriptionPeriod::PeriodUnit _unit)
{
    // Indexed by the enum's value, so the texts must keep the order DAY 0, WEEK 1, MONTH 2, YEAR
    // 3.
    static const char* const kUnits[] = {"DAY", "WEEK", "MONTH", "YEAR"};
    // The enum has a fixed underlying type and can hold numbers outside its names; those are
    // written as DAY instead of reading past the table.
    const bool known = _unit >= Payment::SubscriptionPeriod::DAY && _unit <= Payment::SubscriptionPeriod::YEAR;
    return kUnits[known ? _unit : 0];
}

void writePeriod(util::JSONWriter& _writer, const std::string& _name, const Payment::SubscriptionPeriod& _period)
{
    // The name is empty when the period is the whole text, as in subscriptionPeriodToJSON, and the
    // member's name when it is part of a product.
    _writer.beginObject(_name);
    _writer.visitNumber("numberOfUnits", _period.numberOfUnits, _period.numberOfUnits);
    _writer.visitString("periodUnit", unitText(_period.periodUnit));
    _writer.endObject();
}

// The float as the double of its shortest text, so 0.99f is written as 0.99.
double shortestDouble(float _value)
{
    char buffer[32];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof(buffer), _value);
    // Widening 0.99f directly gives about 0.9900000095. Going through the shortest text that
    // identifies the float, "0.99", and reading that as a double drops the extra digits. The
    // widened value stays as the result should the text not parse.
    double value = _value;
    std::from_chars(buffer, written.ptr, value);
    return value;
}

} // namespace

// The defaults here are what a product keeps for each field that read did not reach, for example
// CONSUMABLE and a price of 0.
struct Payment::Product::Impl {
    std::string productId;
    std::string storeProductId;
    ProductType productType = CONSUMABLE;
    std::string productToken;
    std::string clientDataJSON;
    std::string providerDataJSON;
    std::string storeProductName;
    std::string referenceName;
    float referencePrice = 0.0f;
    std::string storeProductDescription;
    std::string localizedPrice;
    std::string unformattedPrice;
    std::string currencyCode;
    std::string countryCode;
    std::map<std::string, std::string> providerData;
    std::map<std::string, std::string> clientData;
    SubscriptionPeriod subscriptionPeriod;
    // The two data objects as read, so writing need not parse their texts again.
    util::JSON providerDataValue;
    util::JSON clientDataValue;

    // Reads the fields in order; throws the JSON exceptions where a required one is missing.
    void read(const util::JSON& _root)
    {
        // Anything but an object throws here, before a field is set, and leaves the product with
        // its defaults alone.
        _root.checkType(util::JSON::Object);
        // clientProductId wins over productId when both are present.
        const std::string* id = firstString(_root, {"clientProductId", "productId"});
        if (id == nullptr)
            throw util::JSON::KeyNotFound("productId");
        productId = *id;
        readString(_root, "productToken", productToken);
        // productId is the last resort, so a product with only "productId": "gold" gets gold for
        // both ids. The throw below is reached only when the id came from clientProductId and none
        // of these three names holds a text.
        const std::string* storeId = firstString(_root, {"storeProductId", "providerProductId", "productId"});
        if (storeId == nullptr)
            throw util::JSON::KeyNotFound("storeProductId");
        storeProductId = *storeId;
        if (const std::string* name = firstString(_root, {"referenceName", "name"}))
            referenceName = *name;
        // The first match decides. Any subscriptionType text means AUTORENEWABLE, whatever it
        // says; next comes the consumable flag, and productType, the member toJSON writes, comes
        // last. With none of them the read stops here, so the ids, token and reference name are
        // set but the prices, data and period are not.
        if (_root.findString("subscriptionType") != nullptr)
            productType = AUTORENEWABLE;
        else if (const util::JSON* consumable = _root.find("consumable", util::JSON::Bool))
            productType = consumable->asBool() ? CONSUMABLE : NONCONSUMABLE;
        else if (const std::string* type = _root.findString("productType"))
            productType = productTypeFromString(*type);
        else
            throw util::JSON::KeyNotFound("productType");
        readString(_root, "localizedPrice", localizedPrice);
        readString(_root, "unformattedPrice", unformattedPrice);
        readString(_root, "currencyCode", currencyCode);
        readString(_root, "countryCode", countryCode);
        if (const util::JSON* price = _root.find("referencePrice", util::JSON::Number))
            referencePrice = static_cast<float>(price->asNumber().d);
        readData(_root, "providerData", providerDataJSON, providerData, providerDataValue);
        readData(_root, "clientData", clientDataJSON, clientData, clientDataValue);
        // Read after the top-level members, so a price in here replaces localizedPrice. toJSON
        // writes the price at the top level and none in providerInfo, so the value comes back
        // unchanged.
        if (const util::JSON* info = _root.find("providerInfo", util::JSON::Object)) {
            readString(*info, "name", storeProductName);
            readString(*info, "price", localizedPrice);
            readString(*info, "description", storeProductDescription);
        }
        if (const util::JSON* period = _root.find("subscriptionPeriod", util::JSON::Object))
            subscriptionPeriod = periodOf(*period);
    }
};

// The implementation is made before parsing starts, so it exists even when the text is no JSON;
// the getters use it without a test.
Payment::Product::Product(const std::string& _json) : m_impl(std::make_unique<Impl>())
{
    try {
        m_impl->read(util::JSON::parse(_json));
    } catch (const util::JSON::JSONException& error) {
        TARNEL_LOG(kProductTag, lang::log::Error, "%s failed to parse: %s", _json.c_str(), error.what());
    }
}

Payment::Product::Product(const util::JSON& _value, const std::string* _text) : m_impl(std::make_unique<Impl>())
{
    try {
        m_impl->read(_value);
    } catch (const util::JSON::JSONException& error) {
        // The value is turned into text only on this failure path, which spares the cost for each
        // product that reads well.
        const std::string text = _text != nullptr ? *_text : _value.toString(0);
        TARNEL_LOG(kProductTag, lang::log::Error, "%s failed to parse: %s", text.c_str(), error.what());
    }
}

// Every field of the implementation survives a write and a read, so a copy of
// the implementation is the product its JSON would give.
Payment::Product::Product(const Product& _other) : m_impl(std::make_unique<Impl>(*_other.m_impl)) {}

// Leaves the source with a null implementation, and a getter or a copy of it would dereference
// that.
Payment::Product::Product(Product&& _other) noexcept = default;

Payment::Product& Payment::Product::operator=(const Product& _other)
{
    // The new copy is complete before the old implementation is released, so a failed allocation
    // leaves this product as it was. References taken from its getters end here.
    if (this != &_other)
        m_impl = std::make_unique<Impl>(*_other.m_impl);
    return *this;
}

Payment::Product& Payment::Product::operator=(Product&& _other) noexcept
{
    swap(_other);
    return *this;
}

// Defaulted here and not in the header, because unique_ptr can delete Impl only where its
// definition is known.
Payment::Product::~Product() = default;

void Payment::Product::swap(Product& _other) noexcept
{
    // Only the pointers change hands, so a reference taken from a getter stays valid but now
    // belongs to the other product.
    m_impl.swap(_other.m_impl);
}

// Written straight from the fields, members in the byte order of their names as
// util::JSON keeps them.
std::string Payment::Product::toJSON() const
{
    const Impl& impl = *m_impl;
    util::JSONWriter writer(0);
    writer.beginObject("");
    // The text only serves as the sign that the object was read; what gets written is the kept
    // value, with its numbers and nested objects intact.
    if (!impl.clientDataJSON.empty())
        impl.clientDataValue.accept(writer, "clientData");
    writeString(writer, "countryCode", impl.countryCode);
    writeString(writer, "currencyCode", impl.currencyCode);
    writeString(writer, "localizedPrice", impl.localizedPrice);
    writeString(writer, "name", impl.referenceName);
    // Written even when empty, like the token and the type, because read throws when it finds no
    // id or no type.
    writer.visitString("productId", impl.productId);
    writer.visitString("productToken", impl.productToken);
    writer.visitString("productType", productTypeToString(impl.productType));
    if (!impl.providerDataJSON.empty())
        impl.providerDataValue.accept(writer, "providerData");
    // The store's name and description go into a nested object, which is left out when both are
    // empty.
    if (!impl.storeProductName.empty() || !impl.storeProductDescription.empty()) {
        writer.beginObject("providerInfo");
        writeString(writer, "description", impl.storeProductDescription);
        writeString(writer, "name", impl.storeProductName);
        writer.endObject();
    }
    writer.visitString("providerProductId", impl.storeProductId);
    // A price of 0 is left out, since an absent price reads as 0.
    if (impl.referencePrice != 0.0f) {
        const util::detail::json_number price = util::detail::json_number::fromDouble(shortestDouble(impl.referencePrice));
        writer.visitNumber("referencePrice", price.i, price.d);
    }
    writePeriod(writer, "subscriptionPeriod", impl.subscriptionPeriod);
    writeString(writer, "unformattedPrice", impl.unformattedPrice);
    writer.endObject();
    return std::move(writer).getText();
}

// The getters return references into the implementation, so they copy nothing, and a later
// setStoreInfo shows through a reference already taken.
const std::string& Payment::Product::getProductId() const { return m_impl->productId; }
const std::string& Payment::Product::getStoreProductId() const { return m_impl->storeProductId; }
Payment::Product::ProductType Payment::Product::getProductType() const { return m_impl->productType; }
const std::string& Payment::Product::getProductToken() const { return m_impl->productToken; }
const std::string& Payment::Product::getStoreProductName() const { return m_impl->storeProductName; }
const std::string& Payment::Product::getReferenceName() const { return m_impl->referenceName; }
const std::string& Payment::Product::getLocalizedPrice() const { return m_impl->localizedPrice; }
float Payment::Product::getReferencePrice() const { return m_impl->referencePrice; }
const std::string& Payment::Product::getStoreProductDescription() const { return m_impl->storeProductDescription; }
const std::string& Payment::Product::getProviderDataJSON() const { return m_impl->providerDataJSON; }
const std::map<std::string, std::string>& Payment::Product::getProviderData() const { return m_impl->providerData; }
const std::map<std::string, std::string>& Payment::Product::getClientData() const { return m_impl->clientData; }
const std::string& Payment::Product::getClientDataJSON() const { return m_impl->clientDataJSON; }
const std::string& Payment::Product::getUnformattedPrice() const { return m_impl->unformattedPrice; }
const std::string& Payment::Product::getCurrencyCode() const { return m_impl->currencyCode; }
const std::string& Payment::Product::getCountryCode() const { return m_impl->countryCode; }
const Payment::SubscriptionPeriod& Payment::Product::getSubscriptionPeriod() const { return m_impl->subscriptionPeriod; }

// An empty argument clears its field, and toJSON then leaves that member out. The ids, the
// reference name and the reference price stay as they were read.
void Payment::Product::setStoreInfo(const std::string& _storeProductName, const std::string& _localizedPrice,
                                    const std::string& _storeProductDescription, const std::string& _unformattedPrice,
                                    const std::string& _currencyCode, const std::string& _countryCode)
{
    m_impl->storeProductName = _storeProductName;
    m_impl->localizedPrice = _localizedPrice;
    m_impl->storeProductDescription = _storeProductDescription;
    m_impl->unformattedPrice = _unformattedPrice;
    m_impl->currencyCode = _currencyCode;
    m_impl->countryCode = _countryCode;
}

std::string Payment::Product::productTypeToString(int32_t _type)
{
    switch (_type) {
    case AUTORENEWABLE:
        return "AUTORENEWABLE";
    case NONCONSUMABLE:
        return "NONCONSUMABLE";
    default:
        return "CONSUMABLE";
    }
}

Payment::Product::ProductType Payment::Product::productTypeFromString(const std::string& _text)
{
    if (_text == "NONCONSUMABLE")
        return NONCONSUMABLE;
    if (_text == "AUTORENEWABLE")
        return AUTORENEWABLE;
    return CONSUMABLE;
}

// Only text that fails to parse ends in the log; an object whose members are missing or unknown
// quietly gets periodOf's defaults.
Payment::SubscriptionPeriod Payment::Product::subscriptionPeriodFromJSON(const std::string& _json)
{
    try {
        return periodOf(util::JSON::parse(_json));
    } catch (const util::JSON::JSONException& error) {
        TARNEL_LOG(kPeriodTag, lang::log::Error, "%s failed to parse: %s", _json.c_str(), error.what());
        return {};
    }
}

// One YEAR gives {"numberOfUnits":1,"periodUnit":"YEAR"}, which subscriptionPeriodFromJSON reads
// back.
std::string Payment::Product::subscriptionPeriodToJSON(const SubscriptionPeriod& _period)
{
    util::JSONWriter writer(0);
    writePeriod(writer, "", _period);
    return std::move(writer).getText();
}

} // namespace zcs
