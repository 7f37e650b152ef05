// The program quillav as a process: a second start shows the first instance's window, a socket
// left by a killed instance is cleared, and SIGTERM ends the program in order.

#include <signal.h>

#include <QProcess>
#include <QTest>

#include "window/single_instance.h"
#include "window_rig.h"

using namespace quillav;
using namespace quillav::test;

namespace {

constexpr int kProcessWaitMs = 30000;

// Whether the process has ended, also when the event loop of a QTRY noticed it first.
bool Ended(QProcess& process) {
    return process.state() == QProcess::NotRunning || process.waitForFinished(kProcessWaitMs);
}

QString ProgramPath() {
    return QStringLiteral(QUILLAV_PATH);
}

// The environment of a quillav process: the test's own, with the data folder given.
QProcessEnvironment EnvironmentWithData(const std::filesystem::path& data,
                                        const std::filesystem::path& settings) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data.string()));
    env.insert(QStringLiteral("QUILLAV_SETTINGS"), QString::fromStdString(settings.string()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// A first instance over this store registers no start at log-on: the companion program beside
// it would start the program once more, outliving the test.
std::filesystem::path WithoutLogonStart(const std::filesystem::path& settings) {
    SettingsStore(settings).CreateKey(kProductKey).WriteBool("AutoStart", false);
    return settings;
}

}  // namespace

class InstanceTest : public QObject {
    Q_OBJECT
  private slots:
    // Hidden into the tray, or minimised (where closing leaves it without a tray): either way
    // the second start brings the window back.
    void aSecondStartShowsTheFirstWindowAndLeavesNoTrace_data() {
        QTest::addColumn<bool>("minimised");
        QTest::newRow("hidden") << false;
        QTest::newRow("minimised") << true;
    }

    void aSecondStartShowsTheFirstWindowAndLeavesNoTrace() {
        QFETCH(bool, minimised);
        SingleInstance first;
        QVERIFY(first.BecomeFirst());
        WindowRig rig;
        MainWindow& window = rig.Start();
        QObject::connect(&first, &SingleInstance::ShowRequested, &window, &MainWindow::RestoreApp);
        window.show();
        if (minimised) {
            window.showMinimized();
            QVERIFY(window.isMinimized());
        } else {
            window.hide();
        }
        const std::string logBefore = rig.LogText();

        TempDir second;
        QProcess process;
        process.setProcessEnvironment(EnvironmentWithData(second / "data", second / "s.db"));
        process.start(ProgramPath(), {});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible() && !window.isMinimized(), kProcessWaitMs);
        QVERIFY(Ended(process));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(!std::filesystem::exists(second / "data"));  // no working folders
        QCOMPARE(rig.LogText(), logBefore);                  // nothing in the event log
        SettingsStore secondStore(second / "s.db");
        QVERIFY(secondStore.KeyExists(kProductKey));
        QVERIFY(!secondStore.OpenKey(kProductKey)->ValueExists("AppDataPath"));
    }

    void aSocketLeftByAKilledInstanceIsCleared() {
        TempDir dir;
        QProcess killed;
        killed.setProcessEnvironment(
            EnvironmentWithData(dir / "data", WithoutLogonStart(dir / "s.db")));
        killed.start(ProgramPath(), {});
        QVERIFY(killed.waitForStarted());
        const QString socket = SingleInstance::SocketPath(SingleInstance::RuntimeFolder());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), kProcessWaitMs);
        ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
        QVERIFY(Ended(killed));
        QVERIFY(QFile::exists(socket));  // the socket file stays behind

        SingleInstance next;
        QVERIFY(next.BecomeFirst());
        bool shown = false;
        QObject::connect(&next, &SingleInstance::ShowRequested, [&shown] { shown = true; });
        QProcess second;
        second.setProcessEnvironment(EnvironmentWithData(dir / "data", dir / "s.db"));
        second.start(ProgramPath(), {});
        QTRY_VERIFY_WITH_TIMEOUT(shown, kProcessWaitMs);
        QVERIFY(Ended(second));
    }

    void sigtermEndsTheProgramInOrder() {
        TempDir dir;
        QProcess program;
        program.setProcessEnvironment(
            EnvironmentWithData(dir / "data", WithoutLogonStart(dir / "s.db")));
        program.start(ProgramPath(), {});
        QVERIFY(program.waitForStarted());
        const auto log = dir / "data" / "KELTRA Software" / "Quillaverendorix" / "quillav.log";
        QTRY_VERIFY_WITH_TIMEOUT(ReadFile(log).find("gestartet") != std::string::npos,
                                 kProcessWaitMs);
        program.terminate();  // SIGTERM
        QVERIFY(Ended(program));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const std::string text = ReadFile(log);
        QVERIFY(text.ends_with("\r\nProgrammaktion:     Quillaverendorix beendet\r\n"));
        QVERIFY(text.find("Zeitpunkt:", text.rfind(std::string(77, '-'))) != std::string::npos);
    }
};

int main(int argc, char** argv) {
    PrivateHome home;
    QApplication app(argc, argv);
    InstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "instance_test.moc"
