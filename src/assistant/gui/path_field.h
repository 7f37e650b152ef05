#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace quillav {

// A path field with a browse button. The field takes typed text too; the dialog starts at the
// field's text and its choice replaces the text, a cancelled dialog leaves it.
class PathField : public QWidget {
    Q_OBJECT
  public:
    enum class Pick { Folder, CertificateFile };
    PathField(Pick pick, QString dialogTitle, QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    QLineEdit* Edit() const { return edit_; }
    QToolButton* BrowseButton() const { return browse_; }

  private:
    void Browse();

    Pick pick_;
    QString title_;
    QLineEdit* edit_;
    QToolButton* browse_;
};

// The user's home folder with a trailing "/": where the path fields start on this system.
QString HomeFolder();

}  // namespace quillav
