/*
 * Widens each cell of an item view by two average character widths, one for each side, through a
 * delegate that adds to the standard size hint.
 */
#include "widgets/padded_cells.h"

#include <QAbstractItemView>
#include <QStyledItemDelegate>

namespace quillav {
namespace {

class PaddedCells : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += 2 * option.fontMetrics.averageCharWidth();
        return size;
    }
};

}  // namespace

void PadCells(QAbstractItemView* view) {
    // The view is the delegate's Qt parent and deletes it with itself.
    view->setItemDelegate(new PaddedCells(view));
}

}  // namespace quillav
