/*
 * Forwards each size query of the stack to the page shown, falling back to QStackedWidget when
 * there is none. MakePageScroll wraps a stack in a resizable, frameless scroll area.
 */
#include "widgets/page_stack.h"

#include <QScrollArea>

namespace quillav {

PageStack::PageStack(QWidget* parent) : QStackedWidget(parent) {
    // A page switch invalidates the cached geometry, so layouts ask for the new page's size.
    connect(this, &QStackedWidget::currentChanged, this, &QWidget::updateGeometry);
}

QSize PageStack::sizeHint() const {
    const QWidget* page = currentWidget();
    return page ? page->sizeHint() : QStackedWidget::sizeHint();
}

QSize PageStack::minimumSizeHint() const {
    const QWidget* page = currentWidget();
    // expandedTo lets a fixed minimum set on the page win over a smaller hint.
    return page ? page->minimumSizeHint().expandedTo(page->minimumSize())
                : QStackedWidget::minimumSizeHint();
}

int PageStack::heightForWidth(int width) const {
    const QWidget* page = currentWidget();
    if (!page) {
        return QStackedWidget::heightForWidth(width);
    }
    // -1 means the shown page has no width-dependent height, even when another page has one.
    return page->hasHeightForWidth() ? page->heightForWidth(width) : -1;
}

QScrollArea* MakePageScroll(PageStack* pages, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // Resizable makes the stack take the view's width; scroll bars appear only where its hint
    // needs more.
    scroll->setWidgetResizable(true);
    scroll->setWidget(pages);
    return scroll;
}

}  // namespace quillav
