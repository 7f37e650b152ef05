#pragma once

class QAbstractItemView;

namespace quillav {

// Gives every cell of `view` room on both sides, so that columns sized to their contents do
// not run into each other.
void PadCells(QAbstractItemView* view);

}  // namespace quillav
