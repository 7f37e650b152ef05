// The window at 200 % on a 1280x1024 screen (Xvfb of the test's own): it fits the screen's
// free area on every page, and a page that needs more room than that scrolls.

#include <QAbstractButton>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "display_skip.h"
#include "window_rig.h"

using namespace quillav;
using namespace quillav::test;

namespace {

// Whether the widget lies wholly inside the window's visible area (not cut off, not scrolled
// away).
bool WhollyShown(const QWidget& widget, const QWidget& window) {
    const QRect inWindow(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    return widget.isVisible() && window.rect().contains(inWindow) &&
           widget.visibleRegion().boundingRect().size() == widget.size();
}

}  // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT
  public:
    explicit ScreenFitTest(const VirtualDisplay& display) : display_(display) {}

  private slots:
    void init() {
        if (!DisplayOrSkip(display_)) {
            return;
        }
    }

    // 800 by 600 at 200 % would need 1600 by 1200 pixels; the screen has 1280 by 1024.
    void theWindowFitsTheScreenOnEveryPage() {
        WindowRig rig;
        rig.AddDailySync("Web", TestNow() + 1);
        MainWindow& window = rig.Start();
        window.ShowAtStart();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect area = window.screen()->availableGeometry();
        QCOMPARE(area.size(), QSize(640, 512));
        QVERIFY(window.minimumWidth() <= area.width() && window.minimumHeight() <= area.height());
        const auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("pageScroll"));
        QVERIFY(scroll != nullptr);

        const std::pair<const char*, std::function<void()>> pages[] = {
            {"Willkommen", [&] { window.ShowWelcomePage(); }},
            {"Aufträge", [&] { window.ShowTaskPage(); }},
            {"Protokoll", [&] { window.ShowProtocolPage(); }},
            {"Support", [&] { window.ShowSupportPage(); }},
            {"Update", [&] { window.ShowUpdatePage(); }},
            {"Einstellungen", [&] { window.ShowSettingsPage(); }},
            {"Assistent", [&] { window.NewTask(TaskKind::Sync); }},
        };
        for (const auto& [name, show] : pages) {
            show();
            QCoreApplication::processEvents();
            QVERIFY2(area.contains(window.frameGeometry()), name);
            for (NavButton button : {NavButton::Welcome, NavButton::Tasks, NavButton::Settings,
                                     NavButton::Protocol, NavButton::Support}) {
                const QAbstractButton* nav = window.Button(button);
                QVERIFY2(WhollyShown(*nav, window), qPrintable(nav->text()));
                QVERIFY(nav->width() > nav->fontMetrics().horizontalAdvance(nav->text()));
            }
            // What does not fit scrolls.
            const QWidget* page = window.CurrentPage();
            const bool fits = page->minimumSizeHint().height() <= scroll->viewport()->height();
            QVERIFY2(fits || scroll->verticalScrollBar()->isVisible(), name);
        }
        // The assistant's buttons stay in view; its steps scroll instead.
        for (auto* button : window.CurrentPage()->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Weiter") ||
                button->text() == QStringLiteral("Abbrechen")) {
                QVERIFY2(WhollyShown(*button, window), qPrintable(button->text()));
            }
        }
    }

  private:
    const VirtualDisplay& display_;
};

int main(int argc, char** argv) {
    PrivateHome home;
    VirtualDisplay display("1280x1024x24");
    display.UseForQt();
    ::setenv("QT_SCALE_FACTOR", "2", 1);
    QApplication app(argc, argv);
    ScreenFitTest test(display);
    return QTest::qExec(&test, argc, argv);
}

#include "screen_fit_test.moc"
