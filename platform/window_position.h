#pragma once

class QWidget;

namespace tintwell {

// Moves a window so that it sits in the middle of its screen's working area.
// The move is explicit, so Qt leaves the window there at its next showing
// instead of placing it itself.
void CentreOnScreen(QWidget& window);

}  // namespace tintwell
