#pragma once

#include <QStackedWidget>

class QScrollArea;

namespace quillav {

// Pages (of the window, or the assistant's steps), one shown at a time. It asks for the room of
// the page shown only, so that the scroll area around it shows scroll bars beside a page that
// needs more room than the window has (a small screen at 200 %), not beside every page because
// the tallest one does.
class PageStack : public QStackedWidget {
    Q_OBJECT
  public:
    explicit PageStack(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // A scroll area asks for the height at a width whenever any page wraps its text.
    int heightForWidth(int width) const override;
};

// A frameless scroll area around `pages`, which fill its view and scroll where they need more.
QScrollArea* MakePageScroll(PageStack* pages, QWidget* parent = nullptr);

}  // namespace quillav
