/*
 * Builds the scheduling page: a choice of manual or automatic execution, five rule radio buttons
 * with ids 0 to 4, each with its own controls, and a masked time field. Load copies only the
 * schedule values whose names are present, skipping indices out of range and invalid dates. Store
 * writes back everything except the time, which callers read as text through TimeText. Reset loads
 * the new-task schedule for today with every name present.
 */
#include "assistant/gui/schedule_page.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "assistant/gui/field_label.h"
#include "assistant/gui/page_parts.h"
#include "assistant/new_task_schedule.h"

namespace quillav {
namespace {

// Monday first; a combo box index from 0 to 6 is a day's position in this list, and that index is
// what Load and Store exchange.
const QStringList kWeekDays = {QStringLiteral("Montag"),   QStringLiteral("Dienstag"),
                               QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
                               QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
                               QStringLiteral("Sonntag")};

QComboBox* PickList(const QStringList& entries) {
    auto* box = new QComboBox;
    box->addItems(entries);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// "1." to "31." fill indexes 0 to 30, and "Letzten" is index 31.
QStringList MonthDays() {
    QStringList days;
    for (int day = 1; day <= 31; ++day) {
        days << QString::number(day) + QLatin1Char('.');
    }
    days << QStringLiteral("Letzten");
    return days;
}

// A rule's row: its radio button, then the controls and words between and after.
QWidget* RuleRow(QRadioButton* radio, std::initializer_list<QWidget*> parts) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(radio);
    for (QWidget* part : parts) {
        layout->addWidget(part);
    }
    // The trailing stretch keeps the row's parts packed to the left.
    layout->addStretch(1);
    return row;
}

QDate QDateOf(DateTime value) {
    // Only the date part is used; the time of day is dropped.
    const CivilDate date = DecodeDate(value);
    return QDate(date.year, date.month, date.day);
}

DateTime DateTimeOf(const QDate& date) {
    // The time is set to 0:00, so only the date carries meaning.
    return EncodeDateTime({date.year(), date.month(), date.day()}, {0, 0});
}

// An index outside the box's entries leaves the current choice, for example 7 for a week-day box.
void ChooseIndex(QComboBox* box, int index) {
    if (index >= 0 && index < box->count()) {
        box->setCurrentIndex(index);
    }
}

}  // namespace

SchedulePage::SchedulePage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        InstructionLabel(QStringLiteral("Bitte geben Sie hier an, wann der Auftrag durchgeführt "
                                        "werden soll.")));
    layout->addWidget(BuildExecution());
    layout->addWidget(BuildRules());
    auto* timeRow = new QHBoxLayout;
    timeLabel_ = new FieldLabel(QStringLiteral("Uhrzeit:"));
    time_ = new QLineEdit;
    time_->setObjectName(QStringLiteral("timeField"));
    // An hour of one or two digits, a fixed ":" and two digits of minutes.
    time_->setInputMask(QStringLiteral("09:99;_"));
    // The width of six zeros plus 16 pixels, room for the five-character mask and the frame.
    time_->setMaximumWidth(time_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    timeLabel_->setBuddy(time_);
    timeRow->addWidget(timeLabel_);
    timeRow->addWidget(time_);
    timeRow->addStretch(1);
    layout->addLayout(timeRow);
    layout->addStretch(1);
    // Reset fills every control, so the page starts with the new-task schedule for today.
    Reset();
}

QWidget* SchedulePage::BuildExecution() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    manual_ = new QRadioButton(QStringLiteral("Manuelle Durchführung"));
    automatic_ = new QRadioButton(QStringLiteral("Automatische Durchführung"));
    // The group, owned by the page, keeps the two options mutually exclusive.
    auto* group = new QButtonGroup(this);
    group->addButton(manual_);
    group->addButton(automatic_);
    AddExplained(layout, manual_, QStringLiteral("Startet den Auftrag nicht automatisch."));
    AddExplained(layout, automatic_,
                 QStringLiteral("Startet den Auftrag automatisch nach dem folgenden Zeitplan."));
    return box;
}

QWidget* SchedulePage::BuildRules() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    // Indented 24 pixels to sit under the automatic option.
    layout->setContentsMargins(24, 0, 0, 0);
    rules_ = new QButtonGroup(this);
    const QStringList captions = {QStringLiteral("Täglich ausführen"), QStringLiteral("Jeden"),
                                  QStringLiteral("Von"), QStringLiteral("Monatlich am"),
                                  QStringLiteral("Jährlich am")};
    QList<QRadioButton*> radios;
    for (int rule = 0; rule < captions.size(); ++rule) {
        radios << new QRadioButton(captions[rule]);
        // Button ids equal the rule indices, so typeMulti in Load and checkedId() in Store use the
        // same numbers.
        rules_->addButton(radios.back(), rule);
    }
    weekDay_ = PickList(kWeekDays);
    rangeFrom_ = PickList(kWeekDays);
    rangeTo_ = PickList(kWeekDays);
    monthDay_ = PickList(MonthDays());
    yearly_ = new QDateEdit;
    // Only day and month are shown; the date edit still holds a year, which Store passes on.
    yearly_->setDisplayFormat(QStringLiteral("dd.MM."));
    yearly_->setCalendarPopup(true);
    auto* today = new QPushButton(QStringLiteral("Heute"));
    connect(today, &QPushButton::clicked, this, [this] { yearly_->setDate(QDate::currentDate()); });
    const auto word = [](const char* text) { return new QLabel(QString::fromUtf8(text)); };
    layout->addWidget(RuleRow(radios[0], {}));
    layout->addWidget(RuleRow(radios[1], {weekDay_, word("ausführen")}));
    layout->addWidget(RuleRow(radios[2], {rangeFrom_, word("bis"), rangeTo_, word("ausführen")}));
    layout->addWidget(RuleRow(radios[3], {monthDay_, word("ausführen")}));
    layout->addWidget(RuleRow(radios[4], {yearly_, today, word("ausführen")}));
    return box;
}

void SchedulePage::Reset() {
    // Every name is listed, so Load sets every control.
    const PresentValues every{"AutomaticEnabled", "TypeMulti",  "MultiTime",    "MultiDay",
                              "MultiDays1",       "MultiDays2", "MultiMonthly", "MultiYearly"};
    // NewTaskSchedule gets today at 0:00.
    Load(NewTaskSchedule(DateTimeOf(QDate::currentDate())), every);
    // Load never touches the time label, so its failure mark is cleared here.
    timeLabel_->MarkFailed(false);
}

void SchedulePage::Load(const Schedule& schedule, const PresentValues& present) {
    if (present.contains("AutomaticEnabled")) {
        (schedule.automaticEnabled ? automatic_ : manual_)->setChecked(true);
    }
    // A typeMulti with no button of that id leaves the current rule checked.
    if (present.contains("TypeMulti") && rules_->button(schedule.typeMulti) != nullptr) {
        rules_->button(schedule.typeMulti)->setChecked(true);
    }
    if (present.contains("MultiTime")) {
        const CivilTime time = DecodeTime(schedule.multiTime);
        // Example: hour 9 and minute 5 show as "09:05", filling both digit places of the mask.
        time_->setText(QStringLiteral("%1:%2")
                           .arg(time.hour, 2, 10, QLatin1Char('0'))
                           .arg(time.minute, 2, 10, QLatin1Char('0')));
    }
    // Each name is paired with its combo box and index, so each list is set only when its own name
    // is present.
    const std::pair<const char*, std::pair<QComboBox*, int>> lists[] = {
        {"MultiDay", {weekDay_, schedule.multiDay}},
        {"MultiDays1", {rangeFrom_, schedule.multiDays1}},
        {"MultiDays2", {rangeTo_, schedule.multiDays2}},
        {"MultiMonthly", {monthDay_, schedule.multiMonthly}}};
    for (const auto& [name, list] : lists) {
        if (present.contains(name)) {
            ChooseIndex(list.first, list.second);
        }
    }
    // A stored value that decodes to an invalid date leaves the current date.
    if (present.contains("MultiYearly") && QDateOf(schedule.multiYearly).isValid()) {
        yearly_->setDate(QDateOf(schedule.multiYearly));
    }
}

void SchedulePage::Store(Schedule& schedule) const {
    // Manual checked means automaticEnabled is false.
    schedule.automaticEnabled = automatic_->isChecked();
    // checkedId() is -1 when no rule is checked.
    schedule.typeMulti = rules_->checkedId();
    schedule.multiDay = weekDay_->currentIndex();
    schedule.multiDays1 = rangeFrom_->currentIndex();
    schedule.multiDays2 = rangeTo_->currentIndex();
    schedule.multiMonthly = monthDay_->currentIndex();
    // Stored at 0:00 of the shown day and month, in the year the date edit holds.
    schedule.multiYearly = DateTimeOf(yearly_->date());
}

QString SchedulePage::TimeText() const {
    return time_->text();
}

void SchedulePage::FocusTime() {
    // Selecting all the text lets typing replace the whole time.
    time_->setFocus();
    time_->selectAll();
}

}  // namespace quillav
