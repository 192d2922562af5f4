#include "zcs/ads/AdapterSupport.h"

#include "zcs/ads/AdCardNode.h"
#include "zcs/ads/AdsUtils.h"

namespace zcs::ads {

std::vector<std::string> splitZones(const std::string& _text)
{
    std::vector<std::string> zones;
    std::string zone;
    for (const char c : _text) {
        if (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!zone.empty())
                zones.push_back(std::move(zone));
            zone.clear();
        } else {
            zone += c;
        }
    }
    if (!zone.empty())
        zones.push_back(std::move(zone));
    return zones;
}

std::string parameter(const AdsSdkInterface::Parameters& _parameters, const char* _key)
{
    auto found = _parameters.find(_key);
    return found == _parameters.end() ? std::string() : found->second;
}

void AdapterBase::reportReady(bool _ready)
{
    if (m_delegate != nullptr)
        m_delegate->onAdReady(_ready);
}

void AdapterBase::reportError(int32_t _code)
{
    if (m_delegate != nullptr)
        m_delegate->onAdError(_code);
}

void AdapterBase::reportError(int32_t _code, const std::string& _message)
{
    if (m_delegate != nullptr)
        m_delegate->onAdError(_code, _message);
}

void AdapterBase::reportShown()
{
    if (m_delegate != nullptr)
        m_delegate->onAdShown();
}

void AdapterBase::reportHidden(bool _completed)
{
    if (m_delegate != nullptr)
        m_delegate->onAdHidden(_completed);
}

void AdapterBase::reportClick()
{
    if (m_delegate != nullptr)
        m_delegate->onClick();
}

void AdapterBase::failLoad(int32_t _code)
{
    reportError(_code);
    reportReady(false);
}

NetworkCard::~NetworkCard()
{
    dismiss();
}

bool NetworkCard::present()
{
    if (!m_controller)
        m_controller = std::make_unique<ViewController>(new AdCardNode());
    if (m_controller->isPresented())
        return true;
    return AdsUtils::presentViewController(m_controller.get(), true);
}

void NetworkCard::dismiss()
{
    if (m_controller && m_controller->isPresented())
        AdsUtils::dismissViewController(m_controller.get(), true);
}

} // namespace zcs::ads
