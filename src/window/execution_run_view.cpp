/*
 * Passes a run's display calls on to the main window. Texts arrive as std::string and become
 * QString. Progress goes to the execution page, and begin and end switch the run page and the tray
 * animation. Errors and questions appear as message boxes on the window.
 */
#include "window/execution_run_view.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QUrl>

#include "scheduling/gui/task_list.h"
#include "window/execution_page.h"
#include "window/main_window.h"
#include "window/message_boxes.h"
#include "window/tray.h"

namespace quillav {
namespace {

// fromStdString reads the bytes as UTF-8.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

void ExecutionRunView::ProcessMessages() {
    // Handles pending events, so the window repaints and a click on Abbrechen can arrive while a
    // run keeps control between steps.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ExecutionRunView::SetActualText(const std::string& text) {
    window_.Execution()->SetActualText(Text(text));
}

void ExecutionRunView::SetActualSpeed(const std::string& text) {
    window_.Execution()->SetActualSpeed(Text(text));
}

void ExecutionRunView::SetActualProgress(int percent) {
    window_.Execution()->SetActualProgress(percent);
}

void ExecutionRunView::SetTotalProgress(int percent) {
    window_.Execution()->SetTotalProgress(percent);
}

void ExecutionRunView::BeginRunDisplay(const std::string& title) {
    // The title is set before the page is shown, so the page never appears with the previous run's
    // title.
    window_.Execution()->SetTitle(Text(title));
    window_.ShowRunPage(true);
    window_.TrayIcon()->StartAnimation();
}

void ExecutionRunView::EndRunDisplay() {
    window_.ShowRunPage(false);
    window_.TrayIcon()->StopAnimation();
}

void ExecutionRunView::SetTrayHint(const std::string& text) {
    window_.TrayIcon()->SetHint(Text(text));
}

void ExecutionRunView::StopScheduler() {
    window_.StopScheduler();
}

void ExecutionRunView::ArmScheduler() {
    window_.ArmScheduler();
}

void ExecutionRunView::UpdateTaskRow(TaskKind kind, const std::string& name,
                                     const std::string& nextRun, const std::string& lastRun) {
    window_.Tasks()->UpdateRow(kind, name, nextRun, lastRun);
}

void ExecutionRunView::OpenReport(const std::filesystem::path& file) {
    // The report path becomes a local file URL for the window to open.
    window_.OpenUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

void ExecutionRunView::ShowRunError(const std::string& text) {
    ShowMessageBox(&window_, QMessageBox::Critical, Text(text), QMessageBox::Ok);
}

SkipAnswer ExecutionRunView::AskSkipFile(const std::string& question) {
    // The box offers Abort, Retry and Ignore and maps the button pressed to the run's answer.
    switch (ShowMessageBox(&window_, QMessageBox::Warning, Text(question),
                           QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore)) {
        case QMessageBox::Abort:
            return SkipAnswer::Abort;
        case QMessageBox::Retry:
            return SkipAnswer::Retry;
        // Any other result also counts as Ignore.
        default:
            return SkipAnswer::Ignore;
    }
}

}  // namespace quillav
