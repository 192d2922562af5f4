/*
 * Supplies a new activities screen as the tab's single page and unloads the tab on destruction.
 */
#include "source/screens/Activities/DailyChallengesTabView.h"

#include "source/screens/Activities/ActivitiesScreen.h"

namespace Kelvane::Fizzgrove {

DailyChallengesTabView::~DailyChallengesTabView()
{
    Unload();
}

GUIScreen* DailyChallengesTabView::MakePage() const
{
    return new ActivitiesScreen();
}

} // namespace Kelvane::Fizzgrove
