// The start at log-on through the window, with the real companion program beside it: the
// first start registers it, ticking the settings page's switch registers it, unticking removes
// it.

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/logon_entry.h"
#include "platform/settings_store.h"
#include "private_session.h"
#include "shell/program_options.h"
#include "support/fixed_clock.h"
#include "window/logon_helper_start.h"
#include "window/main_window.h"
#include "window/settings_page.h"

namespace quillav::test {
namespace {

// The companion program and its template in a program folder of the session's own.
std::filesystem::path HelperFolder(const PrivateSession& session) {
    // Each session gets its own bin folder. create_directories runs first because copy_file does
    // not create the target folder.
    const auto bin = session.Root() / "bin";
    std::filesystem::create_directories(bin);
    // The companion program and its template are copied from the build's folder, so that the
    // window launches them from this session's folder.
    for (const char* file : {"Ombrelquist", "quillavtask.xml"}) {
        std::filesystem::copy_file(std::filesystem::path(QUILLAV_LOGON_HELPER_DIR) / file,
                                   bin / file);
    }
    return bin;
}

QDir AutostartFolder(const PrivateSession& session) {
    // The desktop's autostart folder inside the session's own config folder, where the companion
    // program writes the log-on entry.
    return QDir(QString::fromStdString((session.Root() / "config" / "autostart").string()));
}

// The pattern matches any entry with the product prefix, so the tests count 0 or 1 matches without
// knowing the full file name.
const QStringList kEntries{QStringLiteral("Quillaverendorix-*.desktop")};

}  // namespace

class AutostartWindowTest : public QObject {
    Q_OBJECT
  private slots:
    // What the store and the session hold, and whether the first start then has to register.
    void theStartRegistersWhenTheOptionWasNeverStoredOrItsEntryIsGone() {
        enum class Stored { Never, On, Off };
        const struct {
            Stored stored;
            bool entry;
            bool missing;
        } cases[] = {{Stored::Never, false, true}, {Stored::Never, true, true},
                     {Stored::On, false, true},    {Stored::On, true, false},
                     {Stored::Off, false, false},  {Stored::Off, true, false}};
        for (const auto& c : cases) {
            PrivateSession session;
            SettingsStore store(session.SettingsFile());
            // Update checking is stored off in every row, so the rows differ only in the AutoStart
            // value and the entry file.
            store.CreateKey(kProductKey).WriteBool("CheckForUpdates", false);
            if (c.stored != Stored::Never) {
                store.CreateKey(kProductKey).WriteBool("AutoStart", c.stored == Stored::On);
            }
            if (c.entry) {
                // The path the session's entry would have; it must be known before a file can be
                // put there.
                const auto entry = CurrentLogonEntryFile();
                QVERIFY(entry.has_value());
                std::filesystem::create_directories(entry->parent_path());
                // Only a header line is written, so the rows test the file's presence and not its
                // content.
                std::ofstream(*entry) << "[Desktop Entry]\n";
            }
            QCOMPARE(LogonStartMissing(store), c.missing);
        }
    }

    // Right after installing, nothing is stored yet and "Automatisch starten" shows on; a
    // user who stored it on may have removed the entry in the desktop's settings since.
    void theFirstStartRegistersTheLogonStartThroughTheHelper_data() {
        // Each row runs the whole first start once: with nothing stored, and with the option
        // stored on but no entry file.
        QTest::addColumn<bool>("storedOn");
        QTest::newRow("never stored") << false;
        QTest::newRow("stored on, entry gone") << true;
    }

    void theFirstStartRegistersTheLogonStartThroughTheHelper() {
        QFETCH(bool, storedOn);
        PrivateSession session;
        const auto bin = HelperFolder(session);
        SettingsStore store(session.SettingsFile());
        store.CreateKey(kProductKey).WriteBool("CheckForUpdates", false);
        if (storedOn) {
            store.CreateKey(kProductKey).WriteBool("AutoStart", true);
        }
        FixedClock clock(45000.0, 1000);
        MainWindow window(store, clock);
        // The program folder is set before Start, because the first start launches the companion
        // program from it.
        window.SetProgramFolder(QString::fromStdString(bin.string()));
        window.Start();
        // The entry appears only once the companion program has run, so the count is polled for up
        // to ten seconds instead of being checked once.
        QTRY_COMPARE_WITH_TIMEOUT(AutostartFolder(session).entryList(kEntries, QDir::Files).size(),
                                  1, 10000);
        // The AutoStart value is stored only after registering, so it is polled as well before its
        // value is read.
        QTRY_VERIFY_WITH_TIMEOUT(store.OpenKey(kProductKey)->ValueExists("AutoStart"), 10000);
        QVERIFY(store.OpenKey(kProductKey)->ReadBool("AutoStart"));
        // Once registered, the store and the entry agree, so a later start would not register
        // again.
        QVERIFY(!LogonStartMissing(store));  // the next start leaves it as it is
    }

    void theSwitchCreatesAndRemovesTheAutostartEntryThroughTheHelper() {
        PrivateSession session;
        const auto bin = HelperFolder(session);
        SettingsStore store(session.SettingsFile());
        ProgramOptions quiet;
        quiet.CheckForUpdates = false;
        quiet.AutoStart = false;
        // Storing AutoStart off makes LogonStartMissing false, so Start registers nothing and the
        // autostart folder begins empty.
        SaveOptions(store, quiet);
        FixedClock clock(45000.0, 1000);
        MainWindow window(store, clock);
        window.Start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The switch and the apply button exist only on the settings page, so the page is shown
        // before they are looked up.
        window.ShowSettingsPage();
        auto* page = qobject_cast<SettingsPage*>(window.CurrentPage());
        QVERIFY(page != nullptr);
        // The folder is given to the page itself, because applying from the page launches the
        // companion program from there.
        page->SetProgramFolder(QString::fromStdString(bin.string()));
        auto* autoStart = page->findChild<QCheckBox*>(QStringLiteral("autoStart"));
        auto* apply = page->findChild<QPushButton*>(QStringLiteral("applyButton"));
        QVERIFY(autoStart != nullptr && apply != nullptr);

        const QDir autostart = AutostartFolder(session);
        // Ticking the switch changes nothing on disk by itself; only the apply click starts the
        // registration.
        autoStart->setChecked(true);
        QTest::mouseClick(apply, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(autostart.entryList(kEntries, QDir::Files).size(), 1, 10000);

        // The page is shown again before the second change; the same checkbox and button pointers
        // are still used, so the page object outlives the first apply.
        window.ShowSettingsPage();
        autoStart->setChecked(false);
        QTest::mouseClick(apply, Qt::LeftButton);
        // Unticking and applying removes the entry, polled down to zero matches.
        QTRY_COMPARE_WITH_TIMEOUT(autostart.entryList(kEntries, QDir::Files).size(), 0, 10000);
    }
};

}  // namespace quillav::test

QTEST_MAIN(quillav::test::AutostartWindowTest)
#include "autostart_window_test.moc"
