// Qt's own texts in the program's application object are German on a desktop that speaks
// English: the buttons of the boxes, the folder dialog, an edit field's context menu.

#include <stdlib.h>

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "assistant/gui/user_prompts.h"
#include "window/message_boxes.h"
#include "window/quillav_application.h"

namespace quillav::test {
namespace {

// The texts are sorted so that the comparison does not depend on the order the platform's style
// gives the buttons.
QStringList ButtonTexts(const QMessageBox& box) {
    QStringList texts;
    for (QAbstractButton* button : box.buttons()) {
        texts << button->text();
    }
    texts.sort();
    return texts;
}

QStringList ActionTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        // Separators carry no text and would add empty entries.
        if (!action->isSeparator()) {
            // Qt appends the shortcut after a tab, for example "&Kopieren\tCtrl+C". Keeping only
            // the part before the tab leaves "&Kopieren".
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
    }
    return texts;
}

}  // namespace

class GermanTextsTest : public QObject {
    Q_OBJECT
  private slots:
    void theBoxesAnswerInGerman() {
        const auto question = MakeQuestionBox(nullptr, QStringLiteral("Auftrag löschen?"));
        QCOMPARE(ButtonTexts(*question), (QStringList{"&Ja", "&Nein"}));
        // The No button is the default, so pressing Enter on the delete question keeps the task.
        QCOMPARE(question->defaultButton(), question->button(QMessageBox::No));
        QCOMPARE(question->windowTitle(), QStringLiteral("Quillaverendorix"));

        const auto skip =
            MakeMessageBox(nullptr, QMessageBox::Warning, QStringLiteral("Datei überspringen?"),
                           QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
        // The sorted order: Abbrechen, Ignorieren, Wiederholen.
        QCOMPARE(ButtonTexts(*skip), (QStringList{"Abbrechen", "Ignorieren", "Wiederholen"}));
        const auto error = MakeMessageBox(nullptr, QMessageBox::Critical, QStringLiteral("Fehler"),
                                          QMessageBox::Ok);
        QCOMPARE(ButtonTexts(*error), (QStringList{"OK"}));
    }

    // A server's or a file's words reach these boxes: markup in them stays text.
    void theBoxesShowTextAsItStands() {
        // Both a tag and an image are given, so that rich text would visibly change what is shown.
        const QString text = QStringLiteral("530 <b>Login</b> <img src=x>");
        const auto question = MakeQuestionBox(nullptr, text);
        const auto error = MakeMessageBox(nullptr, QMessageBox::Critical, text, QMessageBox::Ok);
        // Plain-text format shows the angle brackets literally instead of rendering them.
        QCOMPARE(question->textFormat(), Qt::PlainText);
        QCOMPARE(error->textFormat(), Qt::PlainText);
    }

    void theEditMenuIsGerman() {
        QLineEdit field;
        field.setText(QStringLiteral("Text"));
        // The caller owns the menu that createStandardContextMenu returns, so the unique_ptr
        // deletes it.
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        const QStringList texts = ActionTexts(*menu);
        // Only some entries are checked; the menu may hold more actions than these.
        for (const char* expected : {"&Rückgängig", "&Kopieren", "Einf&ügen", "Alles auswählen"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), qPrintable(texts.join('|')));
        }
    }

    void theFolderDialogIsGerman() {
        QFileDialog dialog(nullptr, QStringLiteral("Temporärer Ordner"));
        // Qt's own widget dialog is forced, so its labels and buttons exist as children that
        // findChildren can read.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        QStringList labels;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            labels << label->text();
        }
        // Building the dialog is enough; it is searched without ever being shown.
        QVERIFY2(labels.contains(QStringLiteral("Suchen in:")), qPrintable(labels.join('|')));
        QStringList buttons;
        for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
            buttons << button->text();
        }
        QVERIFY2(buttons.contains(QStringLiteral("Abbrechen")), qPrintable(buttons.join('|')));
        // The absence of "Cancel" shows that the German label replaced the English one rather than
        // being added beside it.
        QVERIFY2(!buttons.contains(QStringLiteral("Cancel")), qPrintable(buttons.join('|')));
    }
};

}  // namespace quillav::test

// The test builds the program's application object itself instead of using QTEST_MAIN's plain
// application, since the German texts belong to that object.
int main(int argc, char** argv) {
    // A desktop in English: the program's texts must not follow it.
    ::setenv("LANG", "C.UTF-8", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("LANGUAGE", "en", 1);
    quillav::QuillavApplication application(argc, argv);
    quillav::test::GermanTextsTest test;
    // qExec gets the command line, so a single test function can be chosen by name.
    return QTest::qExec(&test, argc, argv);
}

#include "german_texts_test.moc"
