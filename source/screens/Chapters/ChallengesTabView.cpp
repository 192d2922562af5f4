/*
 * Supplies a new chapters page on request and unloads the tab when it is destroyed.
 */
#include "source/screens/Chapters/ChallengesTabView.h"

#include "source/screens/Chapters/ChaptersScreen.h"

namespace Kelvane::Fizzgrove {

ChallengesTabView::~ChallengesTabView()
{
    Unload();
}

GUIScreen* ChallengesTabView::MakePage() const
{
    return new ChaptersScreen();
}

} // namespace Kelvane::Fizzgrove
