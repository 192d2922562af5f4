#include "source/screens/DailyChallengeScreen/DailyChallengeSkipScreen.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/DailyChallenges/DailyChallengesSettings.h"
#include "source/Questbook/IconMap.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/hud/ProgressBar.h"
#include "source/game/hud/QuestProgressController.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(DailyChallengeSkipScreen);

namespace {

constexpr const char* kFreeLines[] = {"Do you want to Skip this Quest?", "You can only skip one quest per day."};
constexpr const char* kGoldLines[] = {"Do you want to use Gold to", "Skip this quest?"};

TQNPlayer* SkipPlayer()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    return progress.HasPlayer() ? progress.GetPlayer() : nullptr;
}

uint32_t SkipPrice()
{
    const DailyChallengesSettings* settings = DailyChallengesSettings::Find();
    return settings != nullptr ? settings->GetDailySkipGoldPrice() : 0;
}

template <typename T>
T* FindIn(Engine::Node* _root, const char* _name)
{
    return _root != nullptr ? dynamic_cast<T*>(_root->FindDescendant(_name)) : nullptr;
}

// Takes the button out of its dialog (or its parent).
void RemoveButton(Engine::Node* _button)
{
    if (_button == nullptr)
        return;
    auto* dialog = dynamic_cast<Dialog*>(_button->GetParent());
    if (dialog == nullptr || !dialog->RemoveWidget(_button->GetName()))
        _button->RemoveFromParent();
}

uint32_t IconOf(const Questbook::QuestbookObject& _quest)
{
    const Questbook::AtomicFunction* function = _quest.GetFirstFunction();
    const Engine::Application* application = Engine::Application::s_current;
    const auto* icons = application != nullptr ? application->GetComponent<Questbook::IconMap>() : nullptr;
    return function != nullptr && icons != nullptr ? icons->GetIcon(function->GetName()) : 0;
}

} // namespace

DailyChallengeSkipScreen::DailyChallengeSkipScreen() : GUIScreen(kLayoutName, kScreenId, 0) {}

DailyChallengeSkipScreen::~DailyChallengeSkipScreen() = default;

void DailyChallengeSkipScreen::OnLayoutLoaded()
{
    m_layoutLoaded = true;
    Scene* layout = GetLayout();
    Engine::Node* background = FindIn<Engine::Node>(layout, "background");
    Engine::Node* main = FindIn<Engine::Node>(layout, "main");
    if (background == nullptr || main == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no \"background\" or \"main\" dialog").c_str());
        return;
    }
    if (m_difficulty == "Easy")
        if (auto* panel = FindIn<Image>(layout, "panel_quest_background"))
            panel->SetTexture(kEasyBackground, false);
    if (auto* back = FindIn<Button>(background, "button_back"))
        back->m_clickSignal.Connect({this, &DailyChallengeSkipScreen::OnBack});

    auto* priceButton = FindIn<Button>(main, "skip_price_button");
    auto* freeButton = FindIn<Button>(main, "skip_free_button");
    const uint32_t price = SkipPrice();
    const char* const* lines = price == 0 ? kFreeLines : kGoldLines;
    if (price == 0) {
        if (freeButton != nullptr)
            freeButton->m_clickSignal.Connect({this, &DailyChallengeSkipScreen::OnFreeSkipPressed});
        RemoveButton(priceButton);
    } else {
        if (priceButton != nullptr) {
            priceButton->m_clickSignal.Connect({this, &DailyChallengeSkipScreen::OnGoldSkipPressed});
            SetLabelTextIn(priceButton, "label_gold", Engine::String::FromInt(int32_t(price)));
        }
        RemoveButton(freeButton);
    }
    SetLabelTextIn(background, "text_1", Engine::Localization::GetText(lines[0]));
    SetLabelTextIn(background, "text_2", Engine::Localization::GetText(lines[1]));
    ShowQuest();
}

void DailyChallengeSkipScreen::ShowQuest()
{
    m_questPanel.reset();
    // The quest's panel only shows it: nothing in it takes a touch.
    Engine::Node* questPanel = FindIn<Engine::Node>(GetLayout(), "quest");
    TQNPlayer* player = SkipPlayer();
    if (questPanel == nullptr || player == nullptr)
        return;
    const DailyChallengesSaveData::QuestData* data = player->GetDailyChallenges().GetQuestData(m_difficulty);
    const Engine::Application* application = Engine::Application::s_current;
    const auto* book = application != nullptr ? application->GetComponent<Questbook::QuestbookDaily>() : nullptr;
    Questbook::QuestbookObject* quest = nullptr;
    if (data == nullptr || !DailyChallengesSaveData::FindDailyQuestByHash(book, data->m_hash, quest)) {
        Engine::LogError(("daily challenge skip: no quest of the daily book for \"" + std::string(m_difficulty.CStr())
                          + "\"")
                             .c_str());
        return;
    }
    int32_t progress = 0;
    int32_t target = 0;
    quest->GetProgress(progress, target);
    SetLabelTextIn(questPanel, "text", Engine::Localization::GetText(quest->GetTitle()));
    m_questPanel = std::make_unique<QuestProgressController>(questPanel, progress, uint32_t(std::max(target, 0)),
                                                             IconOf(*quest), 0, Engine::String(), Engine::String(),
                                                             true);
    // The bar stands at the quest's progress from the start.
    if (ProgressBar* bar = m_questPanel->GetBar())
        bar->SnapToTarget();
}

void DailyChallengeSkipScreen::OnLayoutUnloaded()
{
    m_questPanel.reset();
    if (!m_layoutLoaded)
        return;
    m_layoutLoaded = false;
    m_difficulty = Engine::String();
    m_questSkipped.DisconnectAll();
}

void DailyChallengeSkipScreen::OnBack(const Engine::String&)
{
    Hud& hud = Hud::GetInstance();
    if (hud.GetTopScreen() == this)
        hud.PopScreen(true);
}

void DailyChallengeSkipScreen::OnFreeSkipPressed(const Engine::String&)
{
    FinishSkip();
}

void DailyChallengeSkipScreen::OnGoldSkipPressed(const Engine::String&)
{
    TQNPlayer* player = SkipPlayer();
    const int32_t price = int32_t(SkipPrice());
    if (player == nullptr)
        return;
    if (!player->HasGold(price)) {
        m_layoutLoaded = false;
        Hud::GetInstance().ShowPurchaseGold(kGoldShopSource);
        return;
    }
    AudioManager::GetInstance().PlaySound(kSkipSound);
    player->SpendGold("skip_quest", "skip_quest", price);
    FinishSkip();
}

void DailyChallengeSkipScreen::FinishSkip()
{
    m_questSkipped.Emit();
    if (TQNPlayer* player = SkipPlayer())
        player->SkipDailyChallenge(m_difficulty);
    OnBack("skip");
}

} // namespace Kelvane::Fizzgrove
