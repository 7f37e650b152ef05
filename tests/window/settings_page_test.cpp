/*
 * Drives a SettingsPage through its named child widgets and checks three things: what Load shows
 * from a private SettingsStore, what Apply writes back to the store and to the shared
 * ProgramOptions, and what Cancel restores. PageRig builds each page over a fresh private session.
 * It collects error reports into a list and answers folder picks from a field, so no dialog ever
 * opens. Tests that write the store directly call Load again before checking the controls.
 * Data-driven cases cover the digit filter on the port fields, the timeout and proxy-type lists,
 * temporary folders, password scrambling and the Ombrelquist helper.
 */
#include "window/settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <memory>

#include "platform/settings_store.h"
#include "shell/program_options.h"
#include "window/digit_filter.h"
#include "window/private_session.h"

using namespace quillav;

namespace {

// One settings page over a private store, with the picker and the error box replaced.
struct PageRig {
    // Gives every rig its own settings file and root folder; it is declared before store, so the
    // store is constructed from an already existing session.
    test::PrivateSession session;
    SettingsStore store{session.SettingsFile()};
    ProgramOptions options;
    // Held by pointer so Open can replace the page with a new one over the same store and options.
    std::unique_ptr<SettingsPage> page;
    // Collects each text passed to the error reporter, in order; most tests expect it to stay
    // empty.
    QStringList errors;
    // Returned by the folder picker; an empty string plays the part of a cancelled pick.
    QString pickedFolder;

    PageRig() { Open(); }

    // Replaces any earlier page, then sets the program folder, reporter and picker before Load, so
    // errors from the first Load already land in errors.
    void Open() {
        page = std::make_unique<SettingsPage>(store, options);
        // The program folder is the session's bin folder, where tests place the Ombrelquist helper
        // script.
        page->SetProgramFolder(QString::fromStdString((session.Root() / "bin").string()));
        page->SetErrorReporter([this](QWidget*, const QString& text) { errors << text; });
        page->SetFolderPicker([this](QWidget*, const QString&) { return pickedFolder; });
        page->Load();
    }

    template <typename T>
    T* Get(const char* name) const {
        // Looks the control up by object name, so a renamed widget fails here rather than in a
        // later check.
        T* child = page->findChild<T*>(QString::fromLatin1(name));
        if (!child) {
            // qFatal aborts the whole run, so a missing control can never pass as a null-pointer
            // crash or a skipped check.
            qFatal("no control %s", name);
        }
        return child;
    }
    QCheckBox* Box(const char* name) const { return Get<QCheckBox>(name); }
    QLineEdit* Edit(const char* name) const { return Get<QLineEdit>(name); }
    QComboBox* List(const char* name) const { return Get<QComboBox>(name); }

    // Clicks the buttons instead of calling page methods, so the same connections a user triggers
    // are exercised.
    void Apply() const { QTest::mouseClick(Get<QPushButton>("applyButton"), Qt::LeftButton); }
    void Cancel() const { QTest::mouseClick(Get<QPushButton>("cancelButton"), Qt::LeftButton); }

    // Opens the product key of the store the page uses, for writing values behind the page and
    // reading what Apply stored.
    SettingsKey Key() { return store.CreateKey(kProductKey); }
};

// Writes the script as Ombrelquist into folder, creating the folder first; owner_all gives the
// owner read, write and execute.
void WriteHelper(const std::filesystem::path& folder, const std::string& script) {
    std::filesystem::create_directories(folder);
    const auto helper = folder / "Ombrelquist";
    std::ofstream(helper) << script;
    std::filesystem::permissions(helper, std::filesystem::perms::owner_all);
}

// Returns the non-empty lines, or an empty list while the file does not exist yet, so QTRY loops
// can poll it safely from the start.
QStringList ReadLines(const std::filesystem::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class SettingsPageTest : public QObject {
    Q_OBJECT
  private slots:
    // With nothing stored, each control shows its default and the options in use get 10000 ms,
    // matching the selected 10 s entry.
    void anEmptyStoreShowsTheDefaults() {
        PageRig rig;
        QVERIFY(rig.Box("autoStart")->isChecked());
        QVERIFY(!rig.Box("startInvisible")->isChecked());
        QVERIFY(rig.Box("fetchTasks")->isChecked());
        QVERIFY(rig.Box("checkForUpdates")->isChecked());
        QCOMPARE(rig.Edit("port")->text(), QStringLiteral("21"));
        QCOMPARE(rig.List("timeout")->currentText(), QStringLiteral("10 Sekunden"));
        QVERIFY(!rig.Box("useProxy")->isChecked());
        QCOMPARE(rig.Edit("proxyPort")->text(), QStringLiteral("0"));
        QCOMPARE(rig.List("proxyType")->currentText(), QStringLiteral("UserSite"));
        QCOMPARE(rig.List("showReports")->currentText(), QStringLiteral("Bei Fehlern anzeigen"));
        QVERIFY(rig.Box("saveReports")->isChecked());
        QVERIFY(rig.Box("preventErrors")->isChecked());
        QCOMPARE(rig.Get<QTabWidget>("settingsTabs")->currentIndex(), 0);
        QCOMPARE(rig.options.FTPTimeout, 10000);
        QVERIFY(rig.errors.isEmpty());
    }

    // A full round trip: Apply writes every control to the store and the live options, Cancel
    // reloads from the store, and a fresh page reads the same values.
    void applyStoresEveryControlAndCancelRestoresTheStoredValues() {
        PageRig rig;
        // TempPath is stored beforehand so the check at the end shows Apply keeps it when the
        // folder field is untouched.
        rig.Key().WriteString("TempPath", "/var/tmp/quillav/");
        rig.page->Load();
        // Left fires on both Apply and Cancel, OptionsApplied only on Apply, as the counts 1/1 and
        // then 2/1 show.
        QSignalSpy left(rig.page.get(), &SettingsPage::Left);
        QSignalSpy applied(rig.page.get(), &SettingsPage::OptionsApplied);

        rig.Box("startInvisible")->setChecked(true);
        rig.Box("fetchTasks")->setChecked(false);
        rig.Box("checkForUpdates")->setChecked(false);
        rig.Edit("port")->setText(QStringLiteral("2121"));
        // Index 5 is the last of the six timeout entries and is stored as 30000 ms.
        rig.List("timeout")->setCurrentIndex(5);
        rig.Box("useProxy")->setChecked(true);
        rig.Edit("proxyServer")->setText(QStringLiteral("proxy.example.org"));
        rig.Edit("proxyPort")->setText(QStringLiteral("8080"));
        rig.Edit("proxyUsername")->setText(QStringLiteral("anna"));
        rig.Edit("proxyPassword")->setText(QStringLiteral("Gänseblümchen"));
        // Proxy type indexes are stored one higher: index 6 becomes 7, which later shows as
        // NovellBorder.
        rig.List("proxyType")->setCurrentIndex(6);
        rig.List("showReports")->setCurrentIndex(2);
        rig.Box("saveReports")->setChecked(false);
        rig.Box("preventErrors")->setChecked(false);
        rig.Apply();
        QCOMPARE(left.count(), 1);
        QCOMPARE(applied.count(), 1);

        // LoadOptions reads the store apart from the page, proving the values really reached it.
        const ProgramOptions stored = LoadOptions(rig.store);
        QCOMPARE(stored.StartInvisible, true);
        QCOMPARE(stored.FetchTasks, false);
        QCOMPARE(stored.CheckForUpdates, false);
        QCOMPARE(stored.FTPPort, 2121);
        QCOMPARE(stored.FTPTimeout, 30000);
        QCOMPARE(stored.UseProxy, true);
        QCOMPARE(stored.ProxyServer, std::string("proxy.example.org"));
        QCOMPARE(stored.ProxyPort, 8080);
        QCOMPARE(stored.ProxyUsername, std::string("anna"));
        QCOMPARE(stored.ProxyPassword, std::string("Gänseblümchen"));
        QCOMPARE(stored.ProxyType, 7);
        QCOMPARE(stored.ShowReports, 2);
        QCOMPARE(stored.SaveReports, false);
        QCOMPARE(stored.PreventErrors, false);
        QCOMPARE(rig.Key().ReadString("TempPath"), std::string("/var/tmp/quillav/"));
        // Apply also updates the rig's ProgramOptions in place, not only the store.
        QCOMPARE(rig.options.ProxyServer, stored.ProxyServer);
        QCOMPARE(rig.options.FTPTimeout, 30000);

        // Changes thrown away: controls and the options in use go back to what is stored.
        rig.Box("useProxy")->setChecked(false);
        rig.Edit("proxyServer")->setText(QStringLiteral("other.example.org"));
        rig.Edit("proxyPort")->setText(QStringLiteral("3128"));
        rig.List("proxyType")->setCurrentIndex(0);
        // The folder field is changed too, so Cancel is shown to restore it even though this page
        // never applied it.
        rig.Edit("tempFolder")->setText(QStringLiteral("/elsewhere/"));
        rig.Cancel();
        QCOMPARE(left.count(), 2);
        QCOMPARE(applied.count(), 1);
        QVERIFY(rig.Box("useProxy")->isChecked());
        QCOMPARE(rig.Edit("proxyServer")->text(), QStringLiteral("proxy.example.org"));
        QCOMPARE(rig.Edit("proxyPort")->text(), QStringLiteral("8080"));
        QCOMPARE(rig.List("proxyType")->currentText(), QStringLiteral("NovellBorder"));
        QCOMPARE(rig.Edit("tempFolder")->text(), QStringLiteral("/var/tmp/quillav/"));
        // The store still holds the applied server, so Cancel wrote nothing.
        QCOMPARE(LoadOptions(rig.store).ProxyServer, std::string("proxy.example.org"));

        // A second page over the same store shows the same.
        rig.Open();
        // The new page reads everything from the store, including the password recovered from its
        // scrambled stored form.
        QCOMPARE(rig.Edit("port")->text(), QStringLiteral("2121"));
        QCOMPARE(rig.List("timeout")->currentText(), QStringLiteral("30 Sekunden"));
        QCOMPARE(rig.List("showReports")->currentText(), QStringLiteral("Nie anzeigen"));
        QCOMPARE(rig.Edit("proxyPassword")->text(), QStringLiteral("Gänseblümchen"));
    }

    // An empty port field is stored as 21 for FTP and 0 for the proxy, the same values an empty
    // store shows.
    void emptyPortsAreStoredAsTheirFallbacks() {
        PageRig rig;
        rig.Edit("port")->clear();
        rig.Edit("proxyPort")->clear();
        rig.Apply();
        QCOMPARE(rig.Key().ReadInteger("FTPPort"), 21);
        QCOMPARE(rig.Key().ReadInteger("ProxyPort"), 0);
    }

    // Each row gives text and caret before filtering, then the expected text, caret and rejected
    // flag; the caret moves left once for each character removed before it.
    void digitFilter_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("keptCaret");
        QTest::addColumn<bool>("rejected");
        QTest::newRow("digits only") << "2121" << 4 << "2121" << 4 << false;
        QTest::newRow("empty") << "" << 0 << "" << 0 << false;
        // Worked example: in 2a1 with the caret at 2, the a before the caret goes, so the caret
        // drops from 2 to 1.
        QTest::newRow("letter typed in the middle") << "2a1" << 2 << "21" << 1 << true;
        QTest::newRow("letter typed at the end") << "21x" << 3 << "21" << 2 << true;
        // The x lies after the caret, so the caret stays at 1.
        QTest::newRow("letter behind the caret") << "12x" << 1 << "12" << 1 << true;
        QTest::newRow("pasted mixture keeps its digits in order")
            << "a1b2c3" << 6 << "123" << 3 << true;
        QTest::newRow("every occurrence goes") << "1aa2a" << 5 << "12" << 2 << true;
        QTest::newRow("minus sign") << "-5" << 2 << "5" << 1 << true;
        QTest::newRow("blank") << "8 0" << 3 << "80" << 2 << true;
        // Digits of another script count as rejected characters, so the whole text goes and the
        // caret falls to 0.
        QTest::newRow("digits of another script")
            << QString::fromUtf8("٢١") << 2 << "" << 0 << true;
        QTest::newRow("umlaut") << QString::fromUtf8("2ü1") << 2 << "21" << 1 << true;
    }
    void digitFilter() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, kept);
        QFETCH(int, keptCaret);
        QFETCH(bool, rejected);
        // FilterDigits is a free function, tested here apart from any widget.
        const DigitFilterResult result = FilterDigits(text, caret);
        QCOMPARE(result.text, kept);
        QCOMPARE(result.caret, keptCaret);
        QCOMPARE(result.rejected, rejected);
    }

    // Runs the filter through real key events on both port edits; a typed letter leaves text and
    // caret unchanged.
    void portEditsTakeOnlyDigitsAsTheUserTypesAndPastes() {
        PageRig rig;
        for (const char* name : {"port", "proxyPort"}) {
            QLineEdit* edit = rig.Edit(name);
            edit->setText(QStringLiteral("21"));
            edit->setCursorPosition(1);
            QTest::keyClick(edit, Qt::Key_A);
            QCOMPARE(edit->text(), QStringLiteral("21"));
            QCOMPARE(edit->cursorPosition(), 1);
            // The 0 lands at caret 1 giving 201 with the caret at 2, then the x is dropped and the
            // caret stays put.
            QTest::keyClicks(edit, QStringLiteral("0x"));
            QCOMPARE(edit->text(), QStringLiteral("201"));
            QCOMPARE(edit->cursorPosition(), 2);
            edit->selectAll();
            // insert replaces the selection in one step, so the whole pasted text is filtered at
            // once, down to 2121.
            edit->insert(QStringLiteral("Port: 2 1 2 1!"));  // as a paste does
            QCOMPARE(edit->text(), QStringLiteral("2121"));
            // Both port edits allow at most 30 characters.
            QCOMPARE(edit->maxLength(), 30);
        }
    }

    // Maps a stored millisecond timeout to the entry shown; a value with no entry leaves the list
    // on the 10 s default.
    void timeoutList_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("5 s") << 5000 << "5 Sekunden";
        QTest::newRow("15 s") << 15000 << "15 Sekunden";
        QTest::newRow("20 s") << 20000 << "20 Sekunden";
        QTest::newRow("25 s") << 25000 << "25 Sekunden";
        QTest::newRow("30 s") << 30000 << "30 Sekunden";
        QTest::newRow("unlisted at start") << 45000 << "10 Sekunden";
        QTest::newRow("unlisted, too short") << 1 << "10 Sekunden";
    }
    void timeoutList() {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        PageRig rig;
        rig.Key().WriteInteger("FTPTimeout", stored);
        rig.page->Load();
        // The list keeps its six entries whatever value is stored.
        QCOMPARE(rig.List("timeout")->count(), 6);
        QCOMPARE(rig.List("timeout")->currentText(), shown);
        // The options in use keep the stored value even when the list cannot show it.
        QCOMPARE(rig.options.FTPTimeout, stored);  // in use as stored
    }

    void anUnlistedTimeoutKeepsTheListAsItWasAndApplyStoresTheList() {
        PageRig rig;
        rig.Key().WriteInteger("FTPTimeout", 20000);
        rig.page->Load();
        rig.Key().WriteInteger("FTPTimeout", 45000);
        // The unlisted 45000 leaves the list on the 20 s entry from the first Load, while the
        // options take 45000; Apply then writes the list's 20000 back.
        rig.page->Load();
        QCOMPARE(rig.List("timeout")->currentText(), QStringLiteral("20 Sekunden"));
        QCOMPARE(rig.options.FTPTimeout, 45000);
        rig.Apply();
        QCOMPARE(rig.Key().ReadInteger("FTPTimeout"), 20000);
    }

    // The stored type is the list index plus one; 0 and unknown values select nothing (-1), and
    // Apply then stores -1 + 1 = 0.
    void proxyTypeList_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("index");
        QTest::newRow("none chosen") << 0 << -1;
        QTest::newRow("UserSite") << 1 << 0;
        QTest::newRow("NovellBorder") << 7 << 6;
        QTest::newRow("unknown") << 9 << -1;
    }
    void proxyTypeList() {
        QFETCH(int, stored);
        QFETCH(int, index);
        PageRig rig;
        rig.Key().WriteInteger("ProxyType", stored);
        rig.page->Load();
        QCOMPARE(rig.List("proxyType")->currentIndex(), index);
        rig.Apply();
        QCOMPARE(rig.Key().ReadInteger("ProxyType"), index + 1);
    }

    // The proxy fields stay enabled and the type is stored even while the proxy is off: index 3 is
    // stored as 4.
    void theProxyTypeIsStoredWithTheProxyOff() {
        PageRig rig;
        QVERIFY(!rig.Box("useProxy")->isChecked());
        QVERIFY(rig.Edit("proxyServer")->isEnabled());
        rig.List("proxyType")->setCurrentIndex(3);
        rig.Apply();
        QCOMPARE(rig.Key().ReadInteger("ProxyType"), 4);
        QCOMPARE(rig.Key().ReadBool("UseProxy"), false);
    }

    // The edit masks typed text; Apply stores it scrambled and sets ProxyPassEnc, and LoadOptions
    // still recovers the typed text.
    void theProxyPasswordIsNeverShownOrStoredInClear() {
        const QString secret = QStringLiteral("Zw31g-Pr0xy!");
        PageRig rig;
        QLineEdit* password = rig.Edit("proxyPassword");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QTest::keyClicks(password, secret);
        QVERIFY(!password->displayText().contains(QStringLiteral("Zw31g")));
        rig.Apply();

        const std::string stored = rig.Key().ReadString("ProxyPassword");
        QVERIFY(!stored.empty());
        QVERIFY(stored.find("Zw31g") == std::string::npos);
        QCOMPARE(rig.Key().ReadBool("ProxyPassEnc"), true);
        // Reads the raw settings file so the clear text is looked for across every stored byte,
        // not just one key.
        QFile file(QString::fromStdString(rig.session.SettingsFile().string()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("Zw31g"));
        QCOMPARE(QString::fromStdString(LoadOptions(rig.store).ProxyPassword), secret);
    }

    // Without ProxyPassEnc the stored text is taken as plain and shown unchanged; Apply then
    // stores it scrambled and sets the flag.
    void aPlainProxyPasswordOfAnOlderStoreIsReadAndStoredScrambled() {
        PageRig rig;
        rig.Key().WriteString("ProxyPassword", "alt-klartext");
        rig.page->Load();
        QCOMPARE(rig.Edit("proxyPassword")->text(), QStringLiteral("alt-klartext"));
        rig.Apply();
        QCOMPARE(rig.Key().ReadBool("ProxyPassEnc"), true);
        QVERIFY(rig.Key().ReadString("ProxyPassword").find("klartext") == std::string::npos);
    }

    // 45 characters is more than the proxy server edit takes; Apply must write the stored text
    // back whole, not cut to that length.
    void aStoredTextLongerThanTheFieldSurvivesApply() {
        const std::string server(45, 'p');
        PageRig rig;
        rig.Key().WriteString("ProxyServer", server);
        rig.page->Load();
        rig.Apply();
        QCOMPARE(rig.Key().ReadString("ProxyServer"), server);
    }

    // Apply runs the helper with /create or /delete only when the autostart box changed, and only
    // after the store is written.
    void switchingAutostartStartsTheHelperOncePerChange() {
        PageRig rig;
        const auto bin = rig.session.Root() / "bin";
        const auto calls = rig.session.Root() / "calls.txt";
        // The stand-in records its argument and the autostart value it would read.
        WriteHelper(bin,
                    "#!/bin/sh\n"
                    "v=$(sqlite3 \"$QUILLAV_SETTINGS\" "
                    "\"select data from key_values where upper(name) = 'AUTOSTART'\" 2>&1)\n"
                    "echo \"$1 $v\" >> '" +
                        calls.string() + "'\n");
        // Starts from a stored false so checking the box is a change.
        rig.Key().WriteBool("AutoStart", false);
        rig.page->Load();
        QVERIFY(!rig.Box("autoStart")->isChecked());

        rig.Box("autoStart")->setChecked(true);
        rig.Apply();
        QCOMPARE(rig.Key().ReadBool("AutoStart"), true);
        // QTRY waits because the helper runs as a separate process; the 1 shows the store already
        // held true when it ran.
        QTRY_COMPARE(ReadLines(calls), QStringList{QStringLiteral("/create 1")});

        rig.page->Load();
        // Reloading and applying with the box unchanged must not start the helper again.
        rig.Apply();  // no change: nothing starts
        rig.page->Load();
        rig.Box("autoStart")->setChecked(false);
        rig.Apply();
        QTRY_VERIFY(ReadLines(calls).contains(QStringLiteral("/delete 0")));
        // Exactly two lines, in this order, prove the unchanged Apply started nothing.
        QCOMPARE(ReadLines(calls),
                 (QStringList{QStringLiteral("/create 1"), QStringLiteral("/delete 0")}));
        QCOMPARE(rig.Key().ReadBool("AutoStart"), false);
    }

    // One row has no helper file at all, the other has a helper file without execute permission.
    void aHelperThatCannotStartDoesNotStopSaving_data() {
        QTest::addColumn<bool>("present");
        QTest::newRow("missing") << false;
        QTest::newRow("not executable") << true;
    }
    void aHelperThatCannotStartDoesNotStopSaving() {
        QFETCH(bool, present);
        PageRig rig;
        if (present) {
            const auto bin = rig.session.Root() / "bin";
            std::filesystem::create_directories(bin);
            std::ofstream(bin / "Ombrelquist") << "#!/bin/sh\n";
            std::filesystem::permissions(
                bin / "Ombrelquist",
                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
        // Even when the helper cannot start, Apply stores every value, leaves the page and reports
        // no error.
        QSignalSpy left(rig.page.get(), &SettingsPage::Left);
        rig.Box("autoStart")->setChecked(false);
        rig.Edit("port")->setText(QStringLiteral("990"));
        rig.Apply();
        QCOMPARE(left.count(), 1);
        QCOMPARE(rig.Key().ReadBool("AutoStart"), false);
        QCOMPARE(rig.Key().ReadInteger("FTPPort"), 990);
        QVERIFY(rig.errors.isEmpty());
    }

    // Browse fills the field with the picked folder plus a slash but stores nothing until Apply,
    // which also creates the folder.
    void thePickedTemporaryFolderIsStoredAndCreatedOnApply() {
        PageRig rig;
        rig.Key().WriteString("TempPath", "/var/tmp/quillav/");
        rig.page->Load();
        const auto picked = rig.session.Root() / "neu" / "tmp";
        rig.pickedFolder = QString::fromStdString(picked.string());
        QTest::mouseClick(rig.Get<QWidget>("tempFolderBrowse"), Qt::LeftButton);
        QCOMPARE(rig.Edit("tempFolder")->text(), rig.pickedFolder + QLatin1Char('/'));
        QCOMPARE(rig.Key().ReadString("TempPath"), std::string("/var/tmp/quillav/"));

        rig.pickedFolder.clear();  // a cancelled picker changes nothing
        QTest::mouseClick(rig.Get<QWidget>("tempFolderBrowse"), Qt::LeftButton);
        // The field keeps the earlier pick.
        QCOMPARE(rig.Edit("tempFolder")->text(), QString::fromStdString(picked.string() + "/"));

        rig.Apply();
        QCOMPARE(rig.Key().ReadString("TempPath"), picked.string() + "/");
        // Apply created the missing neu/tmp folders.
        QVERIFY(std::filesystem::is_directory(picked));
    }

    // Typed paths gain a trailing slash, ~ and relative paths resolve under the session home, and
    // blank text keeps the stored folder.
    void typedTemporaryFolders_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");  // "HOME" stands for the home folder
        QTest::newRow("absolute") << "/srv/tmp"
                                  << "/srv/tmp/";
        QTest::newRow("with slash") << "/srv/tmp/"
                                    << "/srv/tmp/";
        QTest::newRow("empty keeps the folder") << "  "
                                                << "/var/tmp/quillav/";
        QTest::newRow("home") << "~/zwischen"
                              << "HOME/zwischen/";
        QTest::newRow("relative") << "zwischen"
                                  << "HOME/zwischen/";
    }
    void typedTemporaryFolders() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        PageRig rig;
        rig.Key().WriteString("TempPath", "/var/tmp/quillav/");
        rig.page->Load();
        rig.Edit("tempFolder")->setText(typed);
        rig.Apply();
        // The HOME marker is replaced only here, because the home folder differs per rig.
        stored.replace(QStringLiteral("HOME"), QString::fromStdString(rig.session.Home().string()));
        QCOMPARE(QString::fromStdString(rig.Key().ReadString("TempPath")), stored);
    }

    // A non-integer FTPPort makes Load report exactly one error through the reporter rather than
    // throw out of the test.
    void aValueOfTheWrongKindIsReportedNotThrown() {
        PageRig rig;
        rig.Key().WriteString("FTPPort", "einundzwanzig");
        rig.page->Load();
        QCOMPARE(rig.errors.size(), 1);
        QVERIFY(rig.errors.first().startsWith(QStringLiteral("Die Einstellungen konnten nicht")));
    }
};

QTEST_MAIN(SettingsPageTest)
#include "settings_page_test.moc"
