// Turns the Markdown user guide into the PDF that the program opens with F1. Runs at build
// time on the offscreen platform: help_pdf INPUT.md OUTPUT.pdf

#include <QFile>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>
#include <cstdio>

namespace {

const QColor kHeadingColour(0x2c, 0x64, 0x9f);  // the tile colour of the program icon

// Headings in the icon's blue with room above them; body text with a little air between
// paragraphs, which Markdown alone does not give.
void StyleBlocks(QTextDocument& document) {
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        QTextBlockFormat format = block.blockFormat();
        const int level = format.headingLevel();
        if (level > 0) {
            format.setTopMargin(level == 1 ? 0 : 14);
            format.setBottomMargin(6);
            QTextCharFormat characters;
            characters.setForeground(kHeadingColour);
            cursor.mergeCharFormat(characters);
        } else if (!block.textList()) {
            format.setBottomMargin(5);
        }
        format.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
        cursor.setBlockFormat(format);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: help_pdf EINGABE.md AUSGABE.pdf\n");
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "help_pdf: %s kann nicht gelesen werden\n", argv[1]);
        return 1;
    }

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    document.setDefaultFont(font);
    document.setMarkdown(QString::fromUtf8(input.readAll()), QTextDocument::MarkdownDialectGitHub);
    StyleBlocks(document);

    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));  // the document adds 2 cm and page numbers
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Quillaverendorix – Hilfe"));
    writer.setCreator(QStringLiteral("Quillaverendorix"));
    document.print(&writer);
    return 0;
}
