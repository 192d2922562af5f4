#pragma once
#include "engine/Core/String.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class FireworkDialogLayer;
class Image;
class TextLabel;
class Widget;

// _image shows the region _textureId (at its own size with _resize). A region whose pack is not
// loaded would stop the program when drawn: the image is hidden instead and that is logged.
void ShowRegion(Image* _image, uint32_t _textureId, bool _resize);

// One place a reward is drawn: its picture, an optional backing and its text.
struct RewardSlot {
    Image* image = nullptr;
    Widget* background = nullptr;
    TextLabel* text = nullptr;
};

// A reward taken off the profile's pending list, as the screen shows it.
struct ShownReward {
    Engine::String rewardName;
    int32_t amount = 0;
    int32_t extra = 0;
};

// The widget _name in _in, searched through the whole tree under it; null when either is missing.
Widget* FindWidgetIn(Widget* _in, const char* _name);
template <class T>
T* FindWidgetAs(Widget* _in, const char* _name)
{
    return dynamic_cast<T*>(FindWidgetIn(_in, _name));
}

// The part of one reward kind that finds the widgets and takes the rewards off the profile.
// Widgets are borrowed from the screen's layout; the model lives while it is loaded.
class EventRewardScreenModel {
public:
    explicit EventRewardScreenModel(const Engine::String& _kindKey);
    virtual ~EventRewardScreenModel();
    EventRewardScreenModel(const EventRewardScreenModel&) = delete;
    EventRewardScreenModel& operator=(const EventRewardScreenModel&) = delete;

    virtual void Initialise(Dialog* _root);
    virtual void Shutdown() {}
    virtual void CreateRewardSlots();
    // Takes the first pending record (the screen checked there is one).
    virtual void CollectRewards();
    virtual void FindKindWidget();

    Dialog* m_root = nullptr;
    Dialog* m_main = nullptr;
    Widget* m_kindWidget = nullptr;
    Button* m_buttonOkay = nullptr;
    Widget* m_fireworksNode = nullptr;
    std::unique_ptr<FireworkDialogLayer> m_fireworks;
    Engine::String m_kindKey;
    std::vector<ShownReward> m_rewards;
    std::vector<RewardSlot> m_rewardSlots;
};

// Fills the widgets of one reward kind from its model.
class EventRewardScreenView {
public:
    virtual ~EventRewardScreenView() = default;

    virtual void Initialise(EventRewardScreenModel* _model);
    virtual void OnUpdate(uint32_t /*_elapsedMs*/) {}
    virtual void OnShow() {}
    virtual void Shutdown() {}
    virtual void ShowRewardImages();
    virtual void SetRewardText();

    EventRewardScreenModel* m_model = nullptr;
};

// The buttons and the fireworks of one reward kind.
class EventRewardScreenController {
public:
    virtual ~EventRewardScreenController();

    virtual void Initialise(EventRewardScreenModel* _model, EventRewardScreenView* _view);
    virtual void OnUpdate(uint32_t _elapsedMs);
    virtual void Shutdown();
    virtual void OnShow() {}
    // Closes the popup.
    virtual void OnOkay(const Engine::String& _buttonName);

    EventRewardScreenModel* m_model = nullptr;
    EventRewardScreenView* m_view = nullptr;

protected:
    void Listen(Button* _button);

private:
    std::vector<Button*> m_listened;
};

} // namespace Kelvane::Fizzgrove
