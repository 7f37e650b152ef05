// Pictures of the window's pages for the documentation and for checking the layout at every
// scale: screenshot_pages OUTPUT_FOLDER SUFFIX. Each page is built over a private store and
// sample folders, shown at the window's page size and grabbed to OUTPUT_FOLDER/<name>SUFFIX.png;
// then the whole window on each of its pages (screenshot_window.h).
// Run it under a real display server (see scripts/screenshots.sh), once per scale factor.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "logging/gui/protocol_page.h"
#include "picture_file.h"
#include "platform/settings_store.h"
#include "screenshot_window.h"
#include "shell/program_options.h"
#include "window/program_icon.h"
#include "window/quillav_application.h"
#include "window/settings_page.h"
#include "window/support_page.h"

namespace {

using namespace quillav;

// The room a page has in the 800 by 600 window below the navigation and above the foot.
constexpr QSize kPageSize(800, 500);

const char kSampleLog[] =
    "=============================================================================\r\n"
    "Zeitpunkt:          12.12.2026 07:58:12\r\n"
    "Programmaktion:     Quillaverendorix gestartet\r\n"
    "Versionsinfo:       Quillaverendorix v3.001\r\n"
    "-----------------------------------------------------------------------------\r\n"
    "Zeitpunkt:          12.12.2026 08:00:00\r\n"
    "Programmaktion:     Backup-Auftrag gestartet\r\n"
    "Auftragsname:       Webseite\r\n"
    "Zeitpunkt:          12.12.2026 08:02:41\r\n"
    "Programmaktion:     Verifizierung gestartet\r\n"
    "Auftragsname:       Webseite\r\n"
    "Zeitpunkt:          12.12.2026 08:03:05\r\n"
    "Programmaktion:     Backup abgeschlossen\r\n"
    "Auftragsname:       Webseite\r\n"
    "-----------------------------------------------------------------------------\r\n"
    "Zeitpunkt:          12.12.2026 09:15:30\r\n"
    "Programmaktion:     Synchronisations-Auftrag gestartet\r\n"
    "Auftragsname:       Fotos hochladen\r\n"
    "Zeitpunkt:          12.12.2026 09:17:02\r\n"
    "Programmaktion:     Synchronisation abgeschlossen\r\n"
    "Auftragsname:       Fotos hochladen\r\n"
    "-----------------------------------------------------------------------------\r\n"
    "Zeitpunkt:          12.12.2026 18:30:44\r\n"
    "Programmaktion:     Quillaverendorix beendet\r\n";

void WriteFile(const QString& path, const QByteArray& content, const QDateTime& changed) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
        file.flush();  // or the write at closing would stamp the present time
        file.setFileTime(changed, QFileDevice::FileModificationTime);
    }
}

WorkingFolders SampleFolders(const QString& root) {
    WorkingFolders folders{(root + QStringLiteral("/data/")).toStdString(),
                           (root + QStringLiteral("/reports/")).toStdString(),
                           (root + QStringLiteral("/temp/")).toStdString()};
    QDir().mkpath(QString::fromStdString(folders.appDataPath));
    QDir().mkpath(QString::fromStdString(folders.reportsPath));
    const QString reports = QString::fromStdString(folders.reportsPath);
    WriteFile(QString::fromStdString(folders.appDataPath) + QStringLiteral("quillav.log"),
              kSampleLog, QDateTime::currentDateTime());
    const QDateTime day(QDate(2026, 12, 12), QTime(8, 3));
    WriteFile(reports + QStringLiteral("Webseite 12-12-2026 08-00.txt"), QByteArray(2400, 'x'),
              day);
    WriteFile(reports + QStringLiteral("Fotos hochladen 12-12-2026 09-15.txt"),
              QByteArray(18300, 'x'), day.addSecs(4380));
    WriteFile(reports + QStringLiteral("Datenbank 11-12-2026 22-00.txt"), QByteArray(1100, 'x'),
              day.addSecs(-36180));
    return folders;
}

void SampleOptions(SettingsStore& store) {
    ProgramOptions options;
    options.UseProxy = true;
    options.ProxyServer = "proxy.example.org";
    options.ProxyPort = 8080;
    options.ProxyUsername = "anna";
    options.ProxyPassword = "geheim";
    options.ProxyType = 4;
    SaveOptions(store, options);
    store.CreateKey(kProductKey).WriteString("TempPath", "/home/anna/.cache/quillav/");
}

// Draws the program icon at the sizes desktops use, on a light and on a dark ground, and the
// two smallest once more four times enlarged, pixel by pixel, to judge them.
class IconSheet : public QWidget {
  public:
    IconSheet() { resize(640, 300); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QIcon icon = ProgramIcon();
        const int half = height() / 2;
        painter.fillRect(QRect(0, 0, width(), half), QColor(0xf4, 0xf4, 0xf4));
        painter.fillRect(QRect(0, half, width(), height() - half), QColor(0x30, 0x30, 0x30));
        for (int row = 0; row < 2; ++row) {
            int x = 10;
            const int top = row * half;
            for (const int size : {16, 22, 32, 48}) {
                icon.paint(&painter, QRect(x, top + (half - size) / 2, size, size));
                x += size + 14;
            }
            icon.paint(&painter, QRect(x, top + 10, half - 20, half - 20));
            x += half;
            for (const int size : {16, 22}) {
                const QPixmap pixels = icon.pixmap(QSize(size, size), devicePixelRatioF());
                painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                painter.drawPixmap(QRect(x, top + (half - 4 * size) / 2, 4 * size, 4 * size),
                                   pixels);
                x += 4 * size + 14;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    QuillavApplication application(argc, argv);  // the program's own style
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: screenshot_pages AUSGABEORDNER SUFFIX\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    const QString suffix = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir root;
    SettingsStore store((root.path() + QStringLiteral("/settings.db")).toStdString());
    SampleOptions(store);
    ProgramOptions options;
    bool saved = true;

    SettingsPage settings(store, options);
    settings.resize(kPageSize);
    settings.Load();
    saved =
        SaveTabPictures(
            settings, "settingsTabs",
            {QStringLiteral("einstellungen-anwendung"), QStringLiteral("einstellungen-verbindung"),
             QStringLiteral("einstellungen-berichte"), QStringLiteral("einstellungen-temp")},
            folder, suffix) &&
        saved;

    // The page keeps a reference to its folders.
    const WorkingFolders folders = SampleFolders(root.path());
    ProtocolPage protocol(folders);
    protocol.resize(kPageSize);
    saved =
        SaveTabPictures(protocol, "protocolTabs",
                        {QStringLiteral("protokoll-logfile"), QStringLiteral("protokoll-berichte")},
                        folder, suffix) &&
        saved;

    SupportPage support;
    support.resize(kPageSize);
    saved = SavePicture(support,
                        folder + QStringLiteral("support") + suffix + QStringLiteral(".png")) &&
            saved;

    IconSheet icons;
    saved = SavePicture(icons, folder + QStringLiteral("programmsymbol") + suffix +
                                   QStringLiteral(".png")) &&
            saved;

    saved = SaveWindowPictures(folder, suffix) && saved;
    return saved ? 0 : 1;
}
