#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "platform/settings_store.h"
#include "shell/program_options.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace quillav {

// The page "Einstellungen": the program options in four tabs. While it is open nothing else
// may run; the window locks navigation and stops the scheduler, and unlocks on Left().
class SettingsPage : public QWidget {
    Q_OBJECT
  public:
    SettingsPage(SettingsStore& store, ProgramOptions& options, QWidget* parent = nullptr);

    // Reads the stored options into `options` and the controls and selects the first tab.
    void Load();

    // Where the companion program Ombrelquist is looked for; the program's own folder unless
    // a test says otherwise.
    void SetProgramFolder(const QString& folder) { programFolder_ = folder; }

    // Asks for a folder, starting at `start`; empty when the user cancels.
    using FolderPicker = std::function<QString(QWidget* parent, const QString& start)>;
    void SetFolderPicker(FolderPicker picker) { pickFolder_ = std::move(picker); }

    // Tells the user that the store could not be read or written.
    using ErrorReporter = std::function<void(QWidget* parent, const QString& text)>;
    void SetErrorReporter(ErrorReporter report) { reportError_ = std::move(report); }

  signals:
    void Left();            // "Abbrechen" or "Übernehmen" is done
    void OptionsApplied();  // "Übernehmen" stored new options

  private:
    QWidget* BuildApplicationTab();
    QWidget* BuildConnectionTab();
    QWidget* BuildReportsTab();
    QWidget* BuildTempFolderTab();

    void ShowOptions();
    ProgramOptions OptionsFromControls() const;
    QString TempFolderFromControl() const;
    bool StoreOptions(const ProgramOptions& chosen, const QString& tempFolder);
    void Cancel();
    void Apply();
    void PickTempFolder();

    SettingsStore& store_;
    ProgramOptions& options_;
    QString programFolder_;
    QString storedTempFolder_;
    FolderPicker pickFolder_;
    ErrorReporter reportError_;

    QTabWidget* tabs_ = nullptr;
    QCheckBox* autoStart_ = nullptr;
    QCheckBox* startInvisible_ = nullptr;
    QCheckBox* fetchTasks_ = nullptr;
    QCheckBox* checkForUpdates_ = nullptr;
    QLineEdit* port_ = nullptr;
    QComboBox* timeout_ = nullptr;
    QCheckBox* useProxy_ = nullptr;
    QLineEdit* proxyServer_ = nullptr;
    QLineEdit* proxyPort_ = nullptr;
    QLineEdit* proxyUsername_ = nullptr;
    QLineEdit* proxyPassword_ = nullptr;
    QComboBox* proxyType_ = nullptr;
    QCheckBox* saveReports_ = nullptr;
    QComboBox* showReports_ = nullptr;
    QCheckBox* preventErrors_ = nullptr;
    QLineEdit* tempFolder_ = nullptr;
};

}  // namespace quillav
