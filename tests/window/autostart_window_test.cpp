// The autostart switch of the settings page, reached through the window, with the real
// companion program beside it: ticking registers the start at log-on, unticking removes it.

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "platform/settings_store.h"
#include "private_session.h"
#include "shell/program_options.h"
#include "support/fixed_clock.h"
#include "window/main_window.h"
#include "window/settings_page.h"

namespace quillav::test {

class AutostartWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void theSwitchCreatesAndRemovesTheAutostartEntryThroughTheHelper() {
        PrivateSession session;
        const auto bin = session.Root() / "bin";
        std::filesystem::create_directories(bin);
        for (const char* file : {"Ombrelquist", "quillavtask.xml"}) {
            std::filesystem::copy_file(std::filesystem::path(QUILLAV_LOGON_HELPER_DIR) / file,
                                       bin / file);
        }
        SettingsStore store(session.SettingsFile());
        ProgramOptions quiet;
        quiet.CheckForUpdates = false;
        quiet.AutoStart = false;
        SaveOptions(store, quiet);
        FixedClock clock(45000.0, 1000);
        MainWindow window(store, clock);
        window.Start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.ShowSettingsPage();
        auto* page = qobject_cast<SettingsPage*>(window.CurrentPage());
        QVERIFY(page != nullptr);
        page->SetProgramFolder(QString::fromStdString(bin.string()));
        auto* autoStart = page->findChild<QCheckBox*>(QStringLiteral("autoStart"));
        auto* apply = page->findChild<QPushButton*>(QStringLiteral("applyButton"));
        QVERIFY(autoStart != nullptr && apply != nullptr);

        const QDir autostart(
            QString::fromStdString((session.Root() / "config" / "autostart").string()));
        const QStringList entries{QStringLiteral("Quillaverendorix-*.desktop")};
        autoStart->setChecked(true);
        QTest::mouseClick(apply, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(autostart.entryList(entries, QDir::Files).size(), 1, 10000);

        window.ShowSettingsPage();
        autoStart->setChecked(false);
        QTest::mouseClick(apply, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(autostart.entryList(entries, QDir::Files).size(), 0, 10000);
    }
};

}  // namespace quillav::test

QTEST_MAIN(quillav::test::AutostartWindowTest)
#include "autostart_window_test.moc"
