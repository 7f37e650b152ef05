#pragma once

#include <QLabel>

namespace quillav {

// A field's label that a failed check paints red; its normal colour is RGB 0, 102, 203.
class FieldLabel : public QLabel {
    Q_OBJECT
  public:
    explicit FieldLabel(const QString& text, QWidget* parent = nullptr);
    void MarkFailed(bool failed);
    bool Failed() const { return failed_; }

  private:
    bool failed_ = false;
};

}  // namespace quillav
