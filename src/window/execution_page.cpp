/*
 * Builds the run progress page from top to bottom: heading, run title, current step text with its
 * percent bar and right-aligned speed, then the total bar and a right-aligned cancel button. The
 * setters and getters map straight onto these labels and bars, and a button click is re-emitted as
 * CancelClicked.
 */
#include "window/execution_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/page_heading.h"

namespace quillav {
namespace {

QProgressBar* PercentBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    // The range 0 to 100 makes values percentages; Qt ignores a value outside the range and keeps
    // the previous one.
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

}  // namespace

ExecutionPage::ExecutionPage(QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(this)),
      actual_(new QLabel(this)),
      speed_(new QLabel(this)),
      actualBar_(PercentBar(this)),
      totalBar_(PercentBar(this)),
      cancel_(new QPushButton(QStringLiteral("Abbrechen"), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageHeading(QStringLiteral("Auftrag wird durchgeführt..."), {}, this));
    title_->setWordWrap(true);
    layout->addWidget(title_);
    layout->addSpacing(16);
    actual_->setWordWrap(true);
    // Plain text shows the step text literally, so markup characters in it are not read as rich
    // text.
    actual_->setTextFormat(Qt::PlainText);
    layout->addWidget(actual_);
    layout->addWidget(actualBar_);
    speed_->setAlignment(Qt::AlignRight);
    layout->addWidget(speed_);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Gesamtfortschritt"), this));
    layout->addWidget(totalBar_);
    // The stretch pushes the button row to the bottom of the page.
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    // A signal-to-signal connection: listeners need only the page, not the button.
    connect(cancel_, &QPushButton::clicked, this, &ExecutionPage::CancelClicked);
}

void ExecutionPage::SetTitle(const QString& text) {
    title_->setText(text);
}
void ExecutionPage::SetActualText(const QString& text) {
    actual_->setText(text);
}
void ExecutionPage::SetActualSpeed(const QString& text) {
    speed_->setText(text);
}
void ExecutionPage::SetActualProgress(int percent) {
    actualBar_->setValue(percent);
}
void ExecutionPage::SetTotalProgress(int percent) {
    totalBar_->setValue(percent);
}
QString ExecutionPage::Title() const {
    return title_->text();
}
QString ExecutionPage::ActualText() const {
    return actual_->text();
}
QString ExecutionPage::SpeedText() const {
    return speed_->text();
}
int ExecutionPage::ActualProgress() const {
    // The value is read back from the bar, so an out-of-range percent set earlier is not what
    // returns.
    return actualBar_->value();
}
int ExecutionPage::TotalProgress() const {
    return totalBar_->value();
}

}  // namespace quillav
