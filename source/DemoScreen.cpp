/*
 * Fills the demo screen once its layout is loaded and starts the application that shows it.
 * DemoApplication::Initialise sets the asset scale, loads packs, language and fonts, and only then
 * pushes the screen. OnLayoutLoaded connects both buttons to OnClick, creates the settings tab and
 * adds the effects; OnLayoutUnloaded disconnects the buttons and drops the tab, so the pair can
 * run again for a new layout. OnClick tells the buttons apart by name.
 */
#include "source/DemoScreen.h"

#include "engine/Audio/CricketAppComponent.h"
#include "engine/Core/Log.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/FontRegistry.h"
#include "engine/IO/FileUtils.h"
#include "engine/Localization/Localization.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/audio/AudioManagerComponent.h"
#include "source/gui/Button.h"
#include "source/gui/Scene.h"
#include "source/screens/SettingsTabView.h"

#include <string>

namespace Kelvane::Game {

using Engine::String;
using Fizzgrove::Button;
using Fizzgrove::Dialog;

namespace {

constexpr int32_t kEnglish = 0;
// In the demo_fx packs: the badge timeline and the spark picture.
constexpr uint32_t kBadgeTimelineId = 0x210;
constexpr uint32_t kSparkId = 0x202;

// The badge timeline, looping, and a sparkle effect in the lower right corner.
void AddEffects(Engine::Node& _parent)
{
    Engine::Object* badge = Engine::Application::s_current->GetAssetManager().GetAsset(kBadgeTimelineId);
    // The type is checked before the cast below. When the badge is missing or of another type this
    // is logged, and the sparkle effect is still added.
    if (Engine::IsInstanceOf<Engine::FlashAnimationData>(badge)) {
        auto* player = new Engine::FlashPlayerNode(Engine::kFlashLoopForever, nullptr);
        _parent.AddChild(player);
        player->Play(static_cast<Engine::FlashAnimationData*>(badge));
    } else {
        Engine::LogError("demo_fx_anims.pack has no badge timeline");
    }
    Json::Value definition;
    // A file that fails to load and one whose root is not an object end the same way: a log line
    // and no sparkle, while a badge added above stays.
    if (!Engine::FileUtils::LoadJsonFile("rom://effects/sparkle_burst.json", definition) || !definition.isObject()) {
        Engine::LogError("effects/sparkle_burst.json: not a particle effect definition");
        return;
    }
    Engine::ParticleEffectDesc desc;
    desc.Read(definition);
    _parent.AddChild(new Engine::ParticleEffectSet("sparkle", {570, 730}, desc, kSparkId, true,
                                                   Engine::Vec2(0.0f, -1.0f), 0.5f));
}

} // namespace

DemoScreen::DemoScreen() : GUIScreen("screen_demo.json", kKind, 0) {}

DemoScreen::~DemoScreen()
{
    // Pages go before the screen they hang on.
    m_settings.reset();
}

void DemoScreen::OnLayoutLoaded()
{
    auto* main = static_cast<Dialog*>(GetLayout()->FindWidget("main"));
    // Without the dialog nothing is connected or created: the button pointers and m_settings stay
    // null, which OnLayoutUnloaded copes with.
    if (!main) {
        Engine::LogError("screen_demo.json has no dialog main");
        return;
    }
    m_play = static_cast<Button*>(main->FindWidget("play_button"));
    m_tab = static_cast<Button*>(main->FindWidget("tab_button"));
    // Either button may be absent from the layout; the other one still works.
    for (Button* button : {m_play, m_tab}) {
        if (button)
            button->m_clickSignal.Connect({this, &DemoScreen::OnClick});
    }
    m_settings = std::make_unique<Fizzgrove::SettingsTabView>(this);
    m_settings->Load();
    AddEffects(*GetLayout());
}

void DemoScreen::OnLayoutUnloaded()
{
    for (Button* button : {m_play, m_tab}) {
        if (button)
            button->m_clickSignal.Disconnect({this, &DemoScreen::OnClick});
    }
    // The buttons were found in the layout that is going away, so the pointers must not outlast
    // it.
    m_play = m_tab = nullptr;
    m_settings.reset();
    // The next load creates a new tab, and the first click on the tab button must show it.
    // m_clicks is not reset, so the count goes on after a reload.
    m_tabShown = false;
}

void DemoScreen::OnClick(const String& _name)
{
    if (_name == "play_button") {
        ++m_clicks;
        // The dialog is looked up again without a null check: OnClick is connected only after
        // OnLayoutLoaded has found "main".
        static_cast<Dialog*>(GetLayout()->FindWidget("main"))
            ->SetLabelText("title", String(("Clicks: " + std::to_string(m_clicks)).c_str()));
        return;
    }
    // Any name other than "play_button" gets here and toggles the tab.
    if (!m_settings)
        return;
    if (m_tabShown)
        m_settings->Hide();
    else
        m_settings->Show();
    m_tabShown = !m_tabShown;
}

Engine::Window* DemoApplication::CreateWindow()
{
    return new Engine::Window();
}

void DemoApplication::Initialise()
{
    Application::Initialise();
    // The scale is chosen from the screen width before the first pack is loaded.
    Engine::AssetManager::ChooseAssetScale(Engine::GetScreenWidth());
    Engine::AssetManager::SetContentScale();
    GetAssetManager().LoadPackfile("demo");
    GetAssetManager().LoadPackfile("demo_fx");
    Engine::Localization::LoadLanguage(kEnglish);
    // The font pack is loaded only when the font list could be read.
    if (Engine::LoadFonts(Engine::GetFontMap(), "fonts_EN.json"))
        GetAssetManager().LoadPackfile("locale/EN/fonts_EN");
    Engine::Window* window = GetWindow();
    window->PushScreen(window->GetScreen<DemoScreen>(), false, true, true);
    // The music kit, then the sound manager after every other component.
    AddComponent(new Engine::CricketAppComponent());
    AddComponent(new Fizzgrove::AudioManagerComponent());
}

void DemoApplication::Update(float _frameTime)
{
    // Must come before the base update, so that the particle sets of this frame start from the
    // beginning of the buffer.
    Engine::ParticleEffectSet::ResetFramePositions();
    Application::Update(_frameTime);
}

Engine::Application* CreateDemoApplication()
{
    return new DemoApplication();
}

} // namespace Kelvane::Game
