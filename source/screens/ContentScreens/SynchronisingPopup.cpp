#include "source/screens/ContentScreens/SynchronisingPopup.h"

#include "crosslane/ServiceManager.h"
#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/MapDLCRequestor.h"
#include "source/screens/ContentScreens/SpinnerMark.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SynchronisingPopup);

namespace {

Engine::String Count(size_t _done, size_t _total)
{
    return Engine::String((std::to_string(_done) + "/" + std::to_string(_total)).c_str());
}

} // namespace

SynchronisingPopup::SynchronisingPopup()
    : GUIScreen(kLayoutName, kScreenId, 0)
{
}

MapDLCManager* SynchronisingPopup::Manager() const
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<MapDLCManager>();
}

void SynchronisingPopup::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
    if (main == nullptr)
        Engine::LogError((std::string(kLayoutName) + ": no dialog \"main\"").c_str());
    m_Spinner = StartSpinnerAtMark(main, "spinner", kLayoutName);
    m_FillBar = main != nullptr ? dynamic_cast<Image*>(main->FindWidget("image_fillbar_fill")) : nullptr;
    if (m_FillBar != nullptr) {
        m_FillBar->SetScaleX(0.0f);
        m_FillStartX = m_FillBar->GetTransform()->GetPosition().x;
    }
    m_RequestedPacks.clear();
    if (auto* requestor = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<MapDLCRequestor>())
        m_RequestedPacks.assign(requestor->GetWaiting().begin(), requestor->GetWaiting().end());
    m_ProgressText = main != nullptr ? dynamic_cast<TextLabel*>(main->FindWidget("text_download_progress")) : nullptr;
    if (m_ProgressText != nullptr)
        m_ProgressText->SetText(Count(0, m_RequestedPacks.size()), false);
}

void SynchronisingPopup::OnLayoutUnloaded()
{
    m_Spinner = nullptr;
    m_FillBar = nullptr;
    m_ProgressText = nullptr;
}

void SynchronisingPopup::OnTransitionInStarted()
{
    GUIScreen::OnTransitionInStarted();
    m_Listened = Manager();
    if (m_Listened != nullptr)
        m_Listened->m_onPackStateChanged.Connect({this, &SynchronisingPopup::OnPackStateChanged});
}

void SynchronisingPopup::OnTransitionOutStarted()
{
    // The last pack ends the request, which closes the popup before the pack's news reaches
    // it: the counter is brought up to date as the popup leaves.
    if (GetLayout() != nullptr)
        UpdateProgress();
    if (m_Listened != nullptr)
        m_Listened->m_onPackStateChanged.Disconnect({this, &SynchronisingPopup::OnPackStateChanged});
    m_Listened = nullptr;
    GUIScreen::OnTransitionOutStarted();
}

void SynchronisingPopup::OnPackStateChanged(DLCAssetInfo& _pack)
{
    if (_pack.m_state == DLCManager::ePackState_Installed && GetLayout() != nullptr)
        UpdateProgress();
}

void SynchronisingPopup::UpdateProgress()
{
    const MapDLCManager* manager = Manager();
    if (manager == nullptr || m_RequestedPacks.empty())
        return;
    const std::vector<DLCAssetInfo*>& installed = manager->GetList(DLCManager::ePackState_Installed);
    const size_t done = size_t(std::count_if(m_RequestedPacks.begin(), m_RequestedPacks.end(), [&installed](DLCAssetInfo* _pack) {
        return std::find(installed.begin(), installed.end(), _pack) != installed.end();
    }));
    const size_t total = m_RequestedPacks.size();
    if (m_ProgressText != nullptr)
        m_ProgressText->SetText(Count(done, total), false);
    if (m_FillBar == nullptr)
        return;
    // The bar shows the left part of its picture, unsquashed, and grows to the right
    // from where it was laid out.
    const float fraction = float(done) / float(total);
    const Engine::Rect rect = m_FillBar->GetContentRect();
    const float width = rect.maxX - rect.minX;
    if (const Engine::TextureRegion* region = m_FillBar->GetDrawer()->GetRegion())
        m_FillBar->SetCropRight(float(region->m_width) * (1.0f - fraction));
    m_FillBar->SetScaleX(fraction);
    Engine::Vec3 position = m_FillBar->GetTransform()->GetPosition();
    position.x = m_FillStartX - width / 2.0f + width * fraction / 2.0f;
    m_FillBar->SetPosition(position);
}

} // namespace Kelvane::Fizzgrove
