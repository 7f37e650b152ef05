// The window and the update page together: once the checked installer is opened the program
// ends, as it would on a "Beenden", so that the installer does not run beside it.

#include <QApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/clock.h"
#include "update_server_rig.h"
#include "window/main_window.h"

using namespace quillav;
using namespace quillav::test;

class InstallerEndsProgramTest : public QObject {
    Q_OBJECT
  public slots:
    // QDesktopServices hands every local file to be opened here.
    void Open(const QUrl& url) { opened_ << url; }

  private slots:
    void initTestCase() {
        server_.Start();
        QApplication::setQuitOnLastWindowClosed(false);  // as the program has it
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open");
    }

    void theProgramEndsOnceTheCheckedInstallerIsOpened() {
        const QByteArray installer = Installer(8192);
        server_.ServeUpdateFile("9.999", installer, Sha256Hex(installer));
        server_.UseAddresses(server_.Address("update.ini"), server_.Address("setup.deb"));
        MainWindow window(server_.Store(), DefaultClock());
        window.Start();
        window.show();
        window.ShowUpdatePage();
        auto* download = window.findChild<QPushButton*>(QStringLiteral("RzBmpButtonDownload"));
        QTRY_VERIFY_WITH_TIMEOUT(!download->isHidden(), 20000);

        // The program's own event loop runs until the program ends, or the test gives up.
        QTimer::singleShot(0, download,
                           [download] { QTest::mouseClick(download, Qt::LeftButton); });
        QTimer giveUp;
        giveUp.setSingleShot(true);
        connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        giveUp.start(30000);
        const int exitCode = QApplication::exec();
        giveUp.stop();

        QCOMPARE(opened_, QList<QUrl>{QUrl::fromLocalFile(server_.InstallerFile())});
        QCOMPARE(exitCode, 0);
        QVERIFY(window.QuitRequested());
        QVERIFY(!window.isVisible());
    }

  private:
    UpdateServerRig server_;
    QList<QUrl> opened_;
};

QTEST_MAIN(InstallerEndsProgramTest)
#include "installer_ends_program_test.moc"
