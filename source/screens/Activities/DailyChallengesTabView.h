#pragma once
#include "source/screens/SinglePageTabView.h"

namespace Kelvane::Fizzgrove {

// The activities tab of the tab menu: one page, the activities screen.
class DailyChallengesTabView : public SinglePageTabView {
public:
    explicit DailyChallengesTabView(GUIScreen* _owner) : SinglePageTabView(_owner) {}
    ~DailyChallengesTabView() override;

protected:
    GUIScreen* MakePage() const override;
};

} // namespace Kelvane::Fizzgrove
