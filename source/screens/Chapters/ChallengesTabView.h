#pragma once
#include "source/screens/SinglePageTabView.h"

namespace Kelvane::Fizzgrove {

// The quest book's tab of the tab menu: one page, the chapters.
class ChallengesTabView : public SinglePageTabView {
public:
    explicit ChallengesTabView(GUIScreen* _owner) : SinglePageTabView(_owner) {}
    ~ChallengesTabView() override;

protected:
    GUIScreen* MakePage() const override;
};

} // namespace Kelvane::Fizzgrove
