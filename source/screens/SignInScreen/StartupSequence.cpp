/*
 * Drives the start-up downloads as a step machine: first the app configuration, settings and
 * questbook, then a version check against those settings, the extra levels they list, the
 * installs, the queued packs and the registering of levels. Update() acts on one step per call,
 * while the two waiting steps are moved on by the callbacks that Attach() connects. A missing
 * service is passed over or counted as answered, so the sequence can run with only some of them.
 * Results reach the owner through the hooks.
 */
#include "source/screens/SignInScreen/StartupSequence.h"

#include "crosslane/Hivelet/HiveletAssetsService.h"
#include "crosslane/Platform/Cpp/Hivelet/AppConfiguration/AppConfiguration.h"
#include "crosslane/RemoteSettingsService.h"
#include "engine/Core/Log.h"
#include "source/game/base/GameHelper.h"
#include "source/map/model/ContentEnvironment.h"
#include "source/map/model/DLCManager.h"
#include "source/map/model/GameDownloader.h"
#include "source/map/model/WorldDataModel.h"
#include "source/state/SignInFlow.h"

#include <json/value.h>

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// The folder names double as keys: OnDownloadFinished compares them with the asset key an ended
// download reports.
constexpr const char* kSettingsFolder = "settings";
constexpr const char* kQuestbookFolder = "questbook";
constexpr const char* kCrossPromoFolder = "cross_promo";
constexpr const char* kLevelsFolder = "levels";
constexpr int32_t kMainMap = 1;

// A part that is absent, not a whole number, zero or negative counts as 0, so {"major": 2} reads
// as 2, 0, 0.
uint32_t VersionPart(const Json::Value& _minimum, const char* _name)
{
    const Json::Value& part = _minimum[_name];
    return part.isIntegral() && part.asInt64() > 0 ? uint32_t(part.asInt64()) : 0u;
}

} // namespace

// Detaches first, so attaching again leaves no connection to the earlier services. The step and
// the ready flags are not touched: a sequence under way carries on with the new services.
void StartupSequence::Attach(const Services& _services, Hooks _hooks)
{
    Detach();
    m_services = _services;
    m_hooks = std::move(_hooks);
    if (m_services.appConfiguration != nullptr) {
        m_services.appConfiguration->onFetched.Connect({this, &StartupSequence::OnFetched});
        m_services.appConfiguration->onFetchFailed.Connect({this, &StartupSequence::OnFetchFailed});
    }
    if (m_services.downloader != nullptr)
        m_services.downloader->m_onDownloadEnded.Connect({this, &StartupSequence::OnDownloadEnded});
}

// The pointers are cleared last because the disconnects need them. After this the hooks are empty
// too, which is why each one is tested before its call.
void StartupSequence::Detach()
{
    if (m_services.appConfiguration != nullptr) {
        m_services.appConfiguration->onFetched.Disconnect({this, &StartupSequence::OnFetched});
        m_services.appConfiguration->onFetchFailed.Disconnect({this, &StartupSequence::OnFetchFailed});
    }
    if (m_services.downloader != nullptr)
        m_services.downloader->m_onDownloadEnded.Disconnect({this, &StartupSequence::OnDownloadEnded});
    m_services = {};
    m_hooks = {};
}

const Json::Value& StartupSequence::Settings() const
{
    // Static because a reference is returned. Being null, it yields no extra levels and lets the
    // version through.
    static const Json::Value none;
    return m_services.remoteSettings != nullptr ? m_services.remoteSettings->GetSettings() : none;
}

std::vector<std::string> StartupSequence::ExtraLevelNames(const Json::Value& _settings)
{
    std::vector<std::string> names;
    // The type is tested before each lookup, since JsonCpp does not accept a string key on, say,
    // an array or a number.
    if (!_settings.isObject() || !_settings["ab_extraassets"].isObject())
        return names;
    const Json::Value& levels = _settings["ab_extraassets"]["levels"];
    if (!levels.isArray())
        return names;
    for (const Json::Value& level : levels) {
        if (!level.isString())
            continue;
        const std::string name = level.asString();
        // Each name becomes a download path: never a path of its own.
        if (!IsPlainFileName(name)) {
            Engine::LogError(("remote settings: extra level \"" + name + "\" is not a plain file name; skipped").c_str());
            continue;
        }
        names.push_back(name);
    }
    return names;
}

// Blocks only on an explicit minimum; settings that are missing or malformed let the player in.
bool StartupSequence::IsVersionAllowed(const Json::Value& _settings)
{
    if (!_settings.isObject() || !_settings["version"].isObject())
        return true;
    const Json::Value& minimum = _settings["version"]["minimum"];
    if (!minimum.isObject())
        return true;
    return !GameHelper::IsAppVersionBelow(VersionPart(minimum, "major"), VersionPart(minimum, "minor"),
                                          VersionPart(minimum, "micro"));
}

void StartupSequence::StartTimer()
{
    if (m_services.signInFlow != nullptr)
        m_services.signInFlow->StartTimer(kTimeoutMs);
}

void StartupSequence::StopTimer()
{
    if (m_services.signInFlow != nullptr)
        m_services.signInFlow->StopTimer();
}

// May finish the folder before it returns, and so change the step; callers set their step and
// flags beforehand.
void StartupSequence::Request(const std::string& _folder, const std::vector<std::string>& _names, int32_t _priority)
{
    if (m_services.downloader == nullptr || m_services.downloader->RequestDownload(_folder, _names, true, _priority, false) == 0) {
        // Nothing will report for it: it counts as answered.
        OnDownloadFinished(_folder);
        return;
    }
    StartTimer();
}

// Cross promotion is requested with the others but has no flag here, so start-up does not wait for
// it.
void StartupSequence::FirstDownloadsAnswered()
{
    if (m_AppConfigReady && m_QuestbookReady && m_SettingsReady) {
        m_StartupStep = eStep_VersionCheck;
        StopTimer();
    }
}

void StartupSequence::OnAppConfigurationDone()
{
    m_AppConfigReady = true;
    // An answer that arrives in a later step must not pull the sequence back to the version check.
    if (m_StartupStep == eStep_FirstDownloads)
        FirstDownloadsAnswered();
}

// The flag is ignored: however the download ended, it counts as answered and the sequence moves
// on.
void StartupSequence::OnDownloadEnded(bool, const DownloadInfo& _info)
{
    OnDownloadFinished(_info.m_assetKey);
}

void StartupSequence::OnDownloadFinished(const std::string& _folder)
{
    if (m_StartupStep == eStep_ExtraLevelsWait) {
        // Another folder's late end, such as cross_promo's, erases nothing, so the wait for the
        // levels goes on.
        std::erase(m_PendingDownloads, _folder);
        if (m_PendingDownloads.empty()) {
            m_ExtraLevelsDone = true;
            m_StartupStep = eStep_Install;
            StopTimer();
        }
    } else if (m_StartupStep == eStep_FirstDownloads) {
        if (_folder == kSettingsFolder)
            m_SettingsReady = true;
        else if (_folder == kQuestbookFolder)
            m_QuestbookReady = true;
        FirstDownloadsAnswered();
    }
}

// Called both before the packs are queued and before the levels are registered, so the second call
// takes installs that became pending in between.
void StartupSequence::InstallPending()
{
    if (m_services.downloader != nullptr && m_services.downloader->HasPendingInstalls())
        m_services.downloader->InstallPending(0);
}

void StartupSequence::Update()
{
    switch (m_StartupStep) {
    case eStep_Start:
        m_StartupStep = eStep_FirstDownloads;
        // Cleared before the requests, which may answer at once. With neither configuration nor
        // downloader, the settings request sets its flag, the questbook request completes the
        // three, and the step is already the version check when this case ends.
        m_AppConfigReady = false;
        m_QuestbookReady = false;
        m_SettingsReady = false;
        if (m_services.appConfiguration != nullptr)
            m_services.appConfiguration->Fetch();
        else
            m_AppConfigReady = true;
        Request(kSettingsFolder, {"abtest.dat"}, kRequestPriority);
        Request(kQuestbookFolder, {"questbookdlc.enc", "questbookdlc_daily.enc"}, kRequestPriority);
        Request(kCrossPromoFolder, {"cross_promo.dz"}, kRequestPriority);
        break;
    case eStep_VersionCheck:
        // The step stays here while the version is refused, so every Update() calls the hooks
        // again and keeps the buttons hidden.
        if (!IsVersionAllowed(Settings())) {
            if (m_hooks.forceUpdate)
                m_hooks.forceUpdate();
            if (m_hooks.showButtons)
                m_hooks.showButtons(false);
            break;
        }
        m_StartupStep = eStep_ExtraLevels;
        break;
    case eStep_ExtraLevels: {
        m_PendingDownloads.clear();
        const std::vector<std::string> names = ExtraLevelNames(Settings());
        // Done even when no names are listed, so levels registered under earlier settings do not
        // linger.
        if (m_services.assets != nullptr)
            m_services.assets->DeleteFolderAssets(kLevelsFolder);
        if (names.empty()) {
            m_ExtraLevelsDone = true;
            m_StartupStep = eStep_Install;
            break;
        }
        // Each level lands where the main map reads its levels.
        if (m_services.assets != nullptr) {
            const std::string folder = "cache://" + WorldDataModel::GetLevelsFolder(kMainMap);
            for (const std::string& name : names) {
                // A name the service still knows keeps its present entry.
                if (m_services.assets->FindAsset(name) == nullptr)
                    m_services.assets->RegisterAsset(kLevelsFolder, name, folder + name);
            }
        }
        // The step and the pending entry must be in place before the request. If it is turned
        // down, the folder is erased and the step becomes eStep_Install inside the call; setting
        // the wait afterwards would leave nothing to end it.
        m_StartupStep = eStep_ExtraLevelsWait;
        m_PendingDownloads.push_back(kLevelsFolder);
        Request(kLevelsFolder, names, kExtraLevelsPriority);
        break;
    }
    case eStep_Install:
        InstallPending();
        m_StartupStep = eStep_QueuePacks;
        break;
    case eStep_QueuePacks:
        if (m_services.dlcManager != nullptr)
            m_services.dlcManager->QueuePendingPacks();
        m_StartupStep = eStep_Register;
        break;
    case eStep_Register:
        InstallPending();
        if (m_hooks.registerLevels)
            m_hooks.registerLevels();
        m_StartupStep = eStep_Done;
        // A running login keeps the buttons as they are; without a loginRunning hook, none is
        // taken to be running.
        if (m_hooks.showButtons && !(m_hooks.loginRunning && m_hooks.loginRunning()))
            m_hooks.showButtons(true);
        break;
    default:
        break;
    }
}

} // namespace Kelvane::Fizzgrove
