/*
 * Holds a controller's layer and, on destruction, dismisses a controller that is still linked to
 * another one on either side.
 */
#include "zcs/ads/ViewController.h"

#include "zcs/ads/AdsUtils.h"

namespace zcs::ads {

ViewController::ViewController(Kelvane::Engine::Node* _layer) : m_layer(_layer) {}

ViewController::~ViewController()
{
    if (m_presented != nullptr || m_presenting != nullptr)
        AdsUtils::dismissViewController(this, false);
}

void ViewController::setLayer(Kelvane::Engine::Node* _layer)
{
    m_layer = _layer;
}

} // namespace zcs::ads
