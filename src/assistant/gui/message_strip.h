#pragma once

#include <QLabel>
#include <QTimer>
#include <string>

namespace quillav {

// The assistant's message strip: shows a message for a while, then hides itself.
class MessageStrip : public QLabel {
    Q_OBJECT
  public:
    explicit MessageStrip(QWidget* parent = nullptr);
    // "\r" in a message breaks its line.
    void Show(const QString& text, int milliseconds = 5000);

  private:
    QTimer timer_;
};

// A message of the engine's, with its "\r" line breaks, as Qt shows text.
QString DisplayText(const std::string& message);

}  // namespace quillav
