// The window and the notification area on a real X server (Xvfb) with a real tray host
// (trayer) that the tests start and stop: the window is never left without a way back.

#include "window/tray.h"

#include <QAbstractButton>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

#include "display_skip.h"
#include "window_rig.h"

using namespace quillav;
using namespace quillav::test;

namespace {

constexpr int kTrayWaitMs = 30000;

// A notification area: trayer on the test's display.
class TrayHost {
  public:
    ~TrayHost() { Stop(); }
    bool Start() {
        process_.start(QString::fromStdString(FindProgram("trayer")), {});
        return process_.waitForStarted();
    }
    void Stop() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(kTrayWaitMs)) {
                process_.kill();
                process_.waitForFinished();
            }
        }
    }

  private:
    QProcess process_;
};

bool InTray(const MainWindow& window) {
    return window.TrayIcon()->Available() && !window.TrayIcon()->IconGeometry().isEmpty();
}

QAbstractButton* ExitButton(const MainWindow& window) {
    return window.findChild<QAbstractButton*>(QStringLiteral("exitButton"));
}

}  // namespace

class TrayTest : public QObject {
    Q_OBJECT
  public:
    explicit TrayTest(const VirtualDisplay& display) : display_(display) {}

  private slots:
    void init() {
        if (!DisplayOrSkip(display_)) {
            return;
        }
        if (FindProgram("trayer").empty()) {
            QSKIP("trayer is not installed (package trayer): no tray host to start");
        }
        // The host of the test before has gone.
        QTRY_VERIFY_WITH_TIMEOUT(!QSystemTrayIcon::isSystemTrayAvailable(), kTrayWaitMs);
    }

    // At log-on the program may start before the panel.
    void aTrayHostThatComesUpLaterGetsTheIcon() {
        WindowRig rig;
        MainWindow& window = rig.Start();
        window.ShowAtStart();
        QVERIFY(!window.TrayIcon()->Available());
        QVERIFY(ExitButton(window)->isVisibleTo(&window));
        TrayHost tray;
        QVERIFY(tray.Start());
        QTRY_VERIFY_WITH_TIMEOUT(InTray(window), kTrayWaitMs);
        QVERIFY(!ExitButton(window)->isVisibleTo(&window));
    }

    // The panel is restarted while the window is hidden into the tray.
    void aHiddenWindowComesBackWhenTheTrayGoesAwayAndClosingThenMinimises() {
        TrayHost tray;
        QVERIFY(tray.Start());
        WindowRig rig;
        MainWindow& window = rig.Start();
        window.ShowAtStart();
        QTRY_VERIFY_WITH_TIMEOUT(InTray(window), kTrayWaitMs);
        window.close();
        QVERIFY(!window.isVisible());

        tray.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), kTrayWaitMs);
        QVERIFY(!window.isMinimized());
        QVERIFY(!window.TrayIcon()->Available());
        QVERIFY(ExitButton(window)->isVisibleTo(&window));
        window.close();
        QVERIFY(window.isVisible());
        QVERIFY(window.isMinimized());

        QVERIFY(tray.Start());  // the panel is back: so is the icon
        QTRY_VERIFY_WITH_TIMEOUT(InTray(window), kTrayWaitMs);
        window.RestoreApp();
        window.close();
        QVERIFY(!window.isVisible());
    }

    void startingInvisibleHidesOnlyIntoATray_data() {
        QTest::addColumn<bool>("withTray");
        QTest::newRow("with a tray host") << true;
        QTest::newRow("without one") << false;
    }

    void startingInvisibleHidesOnlyIntoATray() {
        QFETCH(bool, withTray);
        TrayHost tray;
        if (withTray) {
            QVERIFY(tray.Start());
            // Qt tells of the tray once the host owns its selection.
            QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), kTrayWaitMs);
        }
        ProgramOptions options = WindowRig::QuietOptions();
        options.StartInvisible = true;
        WindowRig rig(options);
        MainWindow& window = rig.Start();
        window.ShowAtStart();
        QCOMPARE(window.isVisible(), !withTray);
        QCOMPARE(window.isMinimized(), !withTray);
        if (withTray) {
            QTRY_VERIFY_WITH_TIMEOUT(InTray(window), kTrayWaitMs);
        }
    }

  private:
    const VirtualDisplay& display_;
};

int main(int argc, char** argv) {
    PrivateHome home;
    VirtualDisplay display("1280x1024x24");
    display.UseForQt();
    QApplication app(argc, argv);
    TrayTest test(display);
    return QTest::qExec(&test, argc, argv);
}

#include "tray_test.moc"
