// Turns the Markdown user guide into the PDF that the program opens with F1. Runs at build
// time on the offscreen platform: help_pdf INPUT.md OUTPUT.pdf

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QColor kHeadingColour(0x2c, 0x64, 0x9f);  // the tile colour of the program icon
const QColor kRuleColour(0xb8, 0xc4, 0xd0);
const QColor kShadeColour(0xee, 0xf2, 0xf6);
constexpr qreal kMarginCm = 2;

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

// Lays the document out on A4 pages of `writer` with 2 cm margins, the way it is printed.
void PaginateFor(QTextDocument& document, QPdfWriter& writer) {
    document.documentLayout()->setPaintDevice(&writer);
    QTextFrameFormat margins = document.rootFrame()->frameFormat();
    // In the document's units (96 per inch); the layout scales them to the writer's.
    margins.setMargin(kMarginCm / 2.54 * 96);
    document.rootFrame()->setFrameFormat(margins);
    document.setPageSize(QSizeF(writer.width(), writer.height()));
}

// The top and the bottom of line `line` of the block (the whole block when it has no lines)
// in the laid-out document.
struct LineExtent {
    qreal top;
    qreal bottom;
};
LineExtent LineAt(const QTextDocument& document, const QTextBlock& block, int line) {
    const QRectF box = document.documentLayout()->blockBoundingRect(block);  // lays it out
    const QTextLine text = block.layout()->lineAt(line);
    if (!text.isValid()) {
        return {box.top(), box.bottom()};
    }
    return {box.top() + text.y(), box.top() + text.y() + text.height()};
}

// The page breaks a reader expects: a heading never stays at the foot of a page without two
// lines of what follows it, and an example in a code block is never cut in two. What does not
// fit moves to the next page; each move is measured in the layout the moves before it left.
void KeepTogether(QTextDocument& document) {
    // Counting the pages lays the whole document out: without an event loop the layout would
    // otherwise stop where a change left it.
    document.pageCount();
    const qreal pageHeight = document.pageSize().height();
    const auto page = [&](qreal y) { return static_cast<int>(y / pageHeight); };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        qreal bottom = 0;
        if (block.blockFormat().headingLevel() > 0 && block.next().isValid()) {
            const QTextBlock next = block.next();  // the first two lines of it
            bottom = LineAt(document, next, std::min(1, next.layout()->lineCount() - 1)).bottom;
        } else if (IsCode(block.blockFormat()) && !IsCode(block.previous().blockFormat())) {
            QTextBlock last = block;
            while (IsCode(last.next().blockFormat())) {
                last = last.next();
            }
            bottom = LineAt(document, last, last.layout()->lineCount() - 1).bottom;
        } else {
            continue;
        }
        const qreal top = LineAt(document, block, 0).top;
        if (page(top) != page(bottom - 1) && bottom - top < pageHeight / 2) {
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
            document.pageCount();
        }
    }
}

// Every page with its number in the bottom margin, 5 points below the text, right-aligned with
// it.
void Print(const QTextDocument& document, QPdfWriter& writer) {
    QPainter painter(&writer);
    const QSizeF page = document.pageSize();
    const qreal margin = kMarginCm / 2.54 * writer.resolution();
    painter.setFont(document.defaultFont());
    const qreal numberLine =
        page.height() - margin + painter.fontMetrics().ascent() + 5.0 * writer.resolution() / 72;
    for (int index = 0; index < document.pageCount(); ++index) {
        if (index > 0) {
            writer.newPage();
        }
        const QRectF view(0, index * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.setClipping(false);
        const QString number = QString::number(index + 1);
        painter.drawText(
            QPointF(page.width() - margin - painter.fontMetrics().horizontalAdvance(number),
                    view.top() + numberLine),
            number);
        painter.restore();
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
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));  // the document keeps the margins
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Quillaverendorix – Hilfe"));
    writer.setCreator(QStringLiteral("Quillaverendorix"));
    // A fresh copy, laid out only for the writer (the original has measured with the screen).
    const std::unique_ptr<QTextDocument> pages(document.clone());
    PaginateFor(*pages, writer);
    KeepTogether(*pages);
    Print(*pages, writer);
    return 0;
}
