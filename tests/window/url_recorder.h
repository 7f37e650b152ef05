#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace quillav::test {

// Takes the place of the desktop's handlers for the given URL schemes while it lives and
// records what the program asked to open, so that no browser or viewer starts in a test.
class UrlRecorder : public QObject {
    Q_OBJECT
  public:
    explicit UrlRecorder(QStringList schemes) : schemes_(std::move(schemes)) {
        for (const QString& scheme : schemes_) {
            QDesktopServices::setUrlHandler(scheme, this, "Open");
        }
    }
    ~UrlRecorder() override {
        for (const QString& scheme : schemes_) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }

    const QList<QUrl>& Opened() const { return opened_; }

  public slots:
    void Open(const QUrl& url) { opened_.append(url); }

  private:
    QStringList schemes_;
    QList<QUrl> opened_;
};

}  // namespace quillav::test
