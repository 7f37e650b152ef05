#pragma once

#include <QWidget>

#include "store/task_records.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;

namespace quillav {

class FieldLabel;

// Step 5: manual or automatic, the five schedule rules with their lists, the yearly date and
// the time of day. The schedule controls stay usable whichever execution radio is chosen.
class SchedulePage : public QWidget {
    Q_OBJECT
  public:
    explicit SchedulePage(QWidget* parent = nullptr);

    void Reset();
    // Only the values the stored task held.
    void Load(const Schedule& schedule, const PresentValues& present);
    // Everything but the time, which the save reads (and checks) from TimeText().
    void Store(Schedule& schedule) const;
    QString TimeText() const;
    void FocusTime();

    FieldLabel* TimeLabel() const { return timeLabel_; }
    QLineEdit* TimeField() const { return time_; }
    QDateEdit* YearlyDate() const { return yearly_; }
    QRadioButton* Automatic() const { return automatic_; }
    QButtonGroup* Rules() const { return rules_; }
    QComboBox* WeekDay() const { return weekDay_; }
    QComboBox* MonthDay() const { return monthDay_; }

  private:
    QWidget* BuildRules();
    QWidget* BuildExecution();

    QRadioButton* manual_;
    QRadioButton* automatic_;
    QButtonGroup* rules_;
    QComboBox* weekDay_;
    QComboBox* rangeFrom_;
    QComboBox* rangeTo_;
    QComboBox* monthDay_;
    QDateEdit* yearly_;
    FieldLabel* timeLabel_;
    QLineEdit* time_;
};

}  // namespace quillav
