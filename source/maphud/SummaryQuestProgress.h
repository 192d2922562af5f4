#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"

#include <cstdint>
#include <functional>

namespace Kelvane::Fizzgrove {

class Dialog;

// One quest-progress panel on a dialog built from the layout's "progress_comp": a
// title, a text, an icon and a bar that fills toward the target with the count
// ("current / target") beside it. It runs one state at a time and reports the end
// of each with that state's number. It holds a reference to its dialog; whoever
// attaches the dialog to a tree owns that attachment.
class SummaryQuestProgress {
public:
    enum eState : int32_t {
        eState_Idle = 0,
        eState_MoveIn = 1,
        eState_Fill = 2,
        eState_Complete = 3,
        eState_Wait = 4,
        eState_MoveOut = 5,
    };
    static constexpr uint32_t kMoveMs = 1000;
    static constexpr uint32_t kFillMs = 600;

    using ChangedCallback = std::function<void(SummaryQuestProgress*, int32_t)>;

    // _dialog may be null (a layout without the panel): the panel then only keeps time.
    SummaryQuestProgress(Dialog* _dialog, int32_t _current, int32_t _target, uint32_t _imageId,
                            const Engine::String& _title, const Engine::String& _text, bool _showCount);
    ~SummaryQuestProgress();
    SummaryQuestProgress(const SummaryQuestProgress&) = delete;
    SummaryQuestProgress& operator=(const SummaryQuestProgress&) = delete;

    // 0 idle, 2 fill, 3 the completion animation: false, with nothing changed, when
    // the panel has none (the layout has no "completed" mark or the target is not met).
    bool SetState(int32_t _state);
    void SetWait(uint32_t _ms);
    // State 1 or 5: a move of kMoveMs between the positions.
    void SetMove(int32_t _state, const Engine::Vec2& _from, const Engine::Vec2& _to);
    // A step of _dt ms; the end of a state is reported after it has been left (idle).
    void Update(uint32_t _dt);

    int32_t GetState() const { return m_state; }
    bool IsComplete() const { return m_current >= m_target; }
    float GetFillFraction() const;
    Dialog* GetRootNode() const { return m_root.Get(); }
    void SetChangedCallback(ChangedCallback _callback) { m_changed = std::move(_callback); }
    // "1,234 / 5,000" style count text of the panel at its current fill.
    static Engine::String CountText(int32_t _current, int32_t _target);

private:
    void Finish();
    void ShowFill(float _fraction);

    Engine::SharedPtr<Dialog> m_root;
    int32_t m_current;
    int32_t m_target;
    bool m_showCount;
    int32_t m_state = eState_Idle;
    uint32_t m_elapsed = 0;
    uint32_t m_wait = 0;
    Engine::Vec2 m_from;
    Engine::Vec2 m_to;
    float m_barScale = 1.0f;
    ChangedCallback m_changed;
};

} // namespace Kelvane::Fizzgrove
