// Turns the Markdown user guide into the PDF that the program opens with F1. Runs at build
// time on the offscreen platform: help_pdf INPUT.md OUTPUT.pdf

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>
#include <QTextTable>
#include <QUrl>
#include <cstdio>

namespace {

const QColor kHeadingColour(0x2c, 0x64, 0x9f);  // the tile colour of the program icon
const QColor kRuleColour(0xb8, 0xc4, 0xd0);
const QColor kShadeColour(0xee, 0xf2, 0xf6);

bool IsCode(const QTextBlockFormat& format) {
    return format.hasProperty(QTextFormat::BlockCodeFence) ||
           format.hasProperty(QTextFormat::BlockCodeLanguage);
}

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
        } else if (IsCode(format)) {
            format.setBackground(kShadeColour);
            format.setLeftMargin(12);
            // One shaded box: no gaps between the lines, air above and below the whole.
            format.setTopMargin(IsCode(block.previous().blockFormat()) ? 0 : 4);
            format.setBottomMargin(IsCode(block.next().blockFormat()) ? 0 : 8);
        } else if (!block.textList() && !cursor.currentTable()) {
            format.setBottomMargin(5);
        }
        if (!IsCode(format)) {
            format.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
        }
        cursor.setBlockFormat(format);
    }
}

// Tables as rows between thin horizontal rules, with room in the cells and a shaded header
// row, across the full width.
void StyleTables(QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table) {
            continue;
        }
        QTextTableFormat format = table->format();
        format.setBorderCollapse(true);
        format.setBorder(0);
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setTopMargin(2);
        format.setBottomMargin(8);
        table->setFormat(format);
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                cellFormat.setBorder(0);
                cellFormat.setBottomBorder(1);
                cellFormat.setBottomBorderBrush(kRuleColour);
                cellFormat.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                if (row == 0) {
                    cellFormat.setBackground(kShadeColour);
                }
                cell.setFormat(cellFormat);
            }
        }
    }
}

// Pictures at most `width` wide (in the document's units, 96 per inch), keeping their shape,
// each in a paragraph of its own, centred. The pictures are drawn at twice that size, so they
// stay sharp on paper.
void FitImages(QTextDocument& document, const QDir& folder, qreal width) {
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            QTextImageFormat format = fragment.fragment().charFormat().toImageFormat();
            if (!format.isValid()) {
                continue;
            }
            const QImage image(folder.filePath(format.name()));
            if (image.isNull()) {
                continue;
            }
            // Registered by name, so that the copy of the document that printing makes has it.
            document.addResource(QTextDocument::ImageResource, QUrl(format.name()), image);
            format.setWidth(width);
            format.setHeight(width * image.height() / image.width());
            cursor.setPosition(fragment.fragment().position());
            cursor.setPosition(fragment.fragment().position() + 1, QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
            QTextBlockFormat centred = block.blockFormat();
            centred.setAlignment(Qt::AlignHCenter);
            centred.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
            centred.setTopMargin(4);
            centred.setBottomMargin(10);
            cursor.setBlockFormat(centred);
        }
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

    const QDir folder = QFileInfo(input).absoluteDir();
    QTextDocument document;
    document.setBaseUrl(QUrl::fromLocalFile(folder.absolutePath() + QLatin1Char('/')));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    document.setDefaultFont(font);
    document.setMarkdown(QString::fromUtf8(input.readAll()), QTextDocument::MarkdownDialectGitHub);
    StyleBlocks(document);
    StyleTables(document);
    FitImages(document, folder, 520);

    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));  // the document adds 2 cm and page numbers
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Quillaverendorix – Hilfe"));
    writer.setCreator(QStringLiteral("Quillaverendorix"));
    document.print(&writer);
    return 0;
}
