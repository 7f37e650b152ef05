#pragma once

#include <QWidget>

namespace quillav {

// The page "Support": the user guide, the maker's contact data and the program version. The
// e-mail, web and forum addresses open the mail program or the browser.
class SupportPage : public QWidget {
    Q_OBJECT
  public:
    explicit SupportPage(QWidget* parent = nullptr);
};

}  // namespace quillav
