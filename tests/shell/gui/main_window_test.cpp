/*
 * A Qt Test case shows a MainWindow, waits until the window system exposes it and checks its
 * title; QTEST_MAIN supplies main, and the included moc file supplies the Q_OBJECT code.
 */
#include <QTest>

#include "shell/gui/main_window.h"

class MainWindowTest : public QObject {
    Q_OBJECT
  private slots:
    void showsTheProgramName() {
        quillav::MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Quillaverendorix"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
