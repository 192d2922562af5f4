/*
 * Creates the node that the view's setters and getters forward to.
 */
#include "source/game/base/PackBubbleView.h"

namespace Kelvane::Fizzgrove {

PackBubbleView::PackBubbleView() : m_node(new BubbleGraphicsNode(true)) {}

} // namespace Kelvane::Fizzgrove
