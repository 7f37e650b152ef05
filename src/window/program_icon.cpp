#include "window/program_icon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <array>

// The resource lives in a static library: naming its initialiser keeps the linker from
// dropping it. Outside any namespace, as the macro requires.
static void InitialiseProgramIconResource() {
    Q_INIT_RESOURCE(quillav);
}

namespace quillav {

QIcon ProgramIcon() {
    InitialiseProgramIconResource();
    QSvgRenderer full(QStringLiteral(":/quillav.svg"));
    QSvgRenderer small(QStringLiteral(":/quillav-small.svg"));
    QIcon icon;
    // Drawn at each size rather than scaled from one bitmap, so small sizes stay crisp; the
    // large ones serve scaled screens. Below 32 pixels a bolder drawing without details.
    constexpr std::array<int, 9> kSizes{16, 22, 24, 32, 44, 48, 64, 128, 256};
    for (const int size : kSizes) {
        QSvgRenderer& renderer = size < 32 ? small : full;
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace quillav
