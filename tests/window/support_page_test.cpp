/*
 * Checks SupportPage's links, version label and help button by recording the URLs the page asks to
 * open, and checks that ProgramIcon renders at common desktop sizes. Each link's href is cut from
 * its label text and fed back through linkActivated. The help button opens the guide beside the
 * running program only when that file exists.
 */
#include "window/support_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "window/help.h"
#include "window/program_icon.h"
#include "window/url_recorder.h"

using namespace quillav;

class SupportPageTest : public QObject {
    Q_OBJECT
  private slots:
    void linksOpenTheMailProgramAndTheBrowser_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("scheme");
        QTest::newRow("e-mail") << "emailLink"
                                << "mailto";
        QTest::newRow("web") << "webLink"
                             << "https";
        QTest::newRow("forum") << "forumLink"
                               << "https";
    }
    void linksOpenTheMailProgramAndTheBrowser() {
        QFETCH(QString, label);
        QFETCH(QString, scheme);
        SupportPage page;
        auto* link = page.findChild<QLabel*>(label);
        QVERIFY(link);
        // Opened then lists what the page asked to open with this scheme.
        test::UrlRecorder recorder({scheme});
        // Takes the text between the first pair of double quotes, the link target in the label's
        // text, and emits it as a click would.
        emit link->linkActivated(link->text().section(QLatin1Char('"'), 1, 1));
        QCOMPARE(recorder.Opened().size(), 1);
        QCOMPARE(recorder.Opened().first().scheme(), scheme);
    }

    void showsTheProgramVersion() {
        SupportPage page;
        auto* version = page.findChild<QLabel*>(QStringLiteral("versionText"));
        QVERIFY(version);
        QCOMPARE(version->text(), QStringLiteral("Quillaverendorix Version 3.001"));
    }

    // The guide is looked for beside the running program; a missing one opens nothing.
    void theHelpButtonOpensTheGuideWhenItIsThere() {
        const QString guide = HelpFilePath();
        QCOMPARE(QFileInfo(guide).absolutePath(), QCoreApplication::applicationDirPath());
        // Removes the guide first so the first click has nothing to open.
        QFile::remove(guide);
        SupportPage page;
        auto* button = page.findChild<QPushButton*>(QStringLiteral("openHelp"));
        QVERIFY(button);
        test::UrlRecorder recorder({QStringLiteral("file")});
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(recorder.Opened().isEmpty());

        QFile file(guide);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QTest::mouseClick(button, Qt::LeftButton);
        // The file is removed before comparing so a failed check cannot leave it beside the
        // program.
        QFile::remove(guide);
        QCOMPARE(recorder.Opened(), QList<QUrl>{QUrl::fromLocalFile(guide)});
    }

    void theProgramIconIsDrawnAtTheDesktopSizes() {
        const QIcon icon = ProgramIcon();
        QVERIFY(!icon.isNull());
        // Each size must render at exactly that size, not as the nearest smaller pixmap.
        for (const int size : {16, 22, 32, 48, 256}) {
            const QImage image = icon.pixmap(size, size).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            // Opaque in the middle, (nearly) transparent in the corner outside the rounded tile.
            QCOMPARE(qAlpha(image.pixel(size / 2, size / 4)), 255);
            QVERIFY(qAlpha(image.pixel(0, 0)) < 32);
        }
    }
};

QTEST_MAIN(SupportPageTest)
#include "support_page_test.moc"
