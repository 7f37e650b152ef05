#pragma once

#include <QLineEdit>

namespace quillav {

// Removes from a task name every character outside A-Z, a-z, 0-9, space, "-", "." and "_",
// one distinct character per round, the last one first; `cursor` moves left by the characters
// removed before it. Returns the rounds taken: the field beeps once for each.
int FilterTaskName(QString& text, int& cursor);

// The name field of the last step: at most 30 characters, filtered on every change.
class NameField : public QLineEdit {
    Q_OBJECT
  public:
    explicit NameField(QWidget* parent = nullptr);

  private:
    void Filter();
};

}  // namespace quillav
