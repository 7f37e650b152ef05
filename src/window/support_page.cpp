/*
 * Builds the Support page as a heading over three group boxes. The help box's button calls
 * OpenHelp. The contact box is filled from the kMaker constants, and the version box from
 * GetProgramVersion. The helpers make two kinds of label: Selectable for text the user may copy,
 * and Link for addresses that QDesktopServices opens. A trailing stretch keeps the boxes at the
 * top.
 */
#include "window/support_page.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "shell/program_version.h"
#include "widgets/page_parts.h"
#include "window/help.h"
#include "window/maker_contact.h"

namespace quillav {
namespace {

// The constants are byte strings, and decoding them as UTF-8 keeps non-ASCII characters intact.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Target and text are both HTML-escaped, so a character such as < or & in them cannot break the
// anchor markup.
QLabel* Link(const QString& objectName, const QString& target, const QString& shown) {
    auto* label = new QLabel(
        QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), shown.toHtmlEscaped()));
    label->setObjectName(objectName);
    label->setTextFormat(Qt::RichText);
    // Only link interaction is enabled, so the text itself cannot be selected. Clicks reach
    // linkActivated instead of opening anything on their own.
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The label is the context object, so the connection ends when the label is destroyed.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    return label;
}

QLabel* Selectable(const QString& text) {
    // Mouse selection only, so the user can copy an address or number but cannot edit it.
    auto* label = new QLabel(text);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QGroupBox* HelpBox() {
    auto* box = new QGroupBox(QStringLiteral("Hilfe"));
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(MakeExplanation(
        QStringLiteral("Die Anleitung beschreibt alle Seiten und Einstellungen des Programms. "
                       "Sie öffnet sich auch mit der Taste F1."),
        false));
    auto* open = new QPushButton(QStringLiteral("Anleitung öffnen"));
    // The object name lets code find this button by name.
    open->setObjectName(QStringLiteral("openHelp"));
    // The lambda drops the bool that clicked carries and only calls OpenHelp.
    QObject::connect(open, &QPushButton::clicked, open, [] { OpenHelp(); });
    layout->addWidget(open, 0, Qt::AlignLeft);
    return box;
}

QGroupBox* ContactBox() {
    auto* box = new QGroupBox(QStringLiteral("Kontakt"));
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The four address parts go into one label, one per line.
    form->addRow(QStringLiteral("Anschrift:"),
                 Selectable(QStringLiteral("%1\n%2\n%3\n%4")
                                .arg(Utf8(kMakerName), Utf8(kMakerStreet), Utf8(kMakerTown),
                                     Utf8(kMakerCountry))));
    form->addRow(QStringLiteral("Telefon:"), Selectable(Utf8(kMakerPhone)));
    form->addRow(QStringLiteral("Telefax:"), Selectable(Utf8(kMakerFax)));
    const QString email = Utf8(kMakerEmail);
    // Only the target gets the mailto: scheme; the label shows the bare address.
    form->addRow(QStringLiteral("E-Mail:"),
                 Link(QStringLiteral("emailLink"), QStringLiteral("mailto:") + email, email));
    const QString web = Utf8(kMakerWebAddress);
    // The same text serves as target and label, so the constant must be a complete URL for openUrl
    // to open it.
    form->addRow(QStringLiteral("Internet:"), Link(QStringLiteral("webLink"), web, web));
    const QString forum = Utf8(kMakerForumAddress);
    form->addRow(QStringLiteral("Forum:"), Link(QStringLiteral("forumLink"), forum, forum));
    return box;
}

QGroupBox* VersionBox() {
    auto* box = new QGroupBox(QStringLiteral("Programm"));
    auto* layout = new QVBoxLayout(box);
    auto* version = Selectable(QStringLiteral("Quillaverendorix Version %1")
                                   .arg(QString::fromStdString(VersionText(GetProgramVersion()))));
    // The object name lets code find the version label by name.
    version->setObjectName(QStringLiteral("versionText"));
    layout->addWidget(version);
    layout->addWidget(MakeExplanation(
        QStringLiteral("Bitte nennen Sie bei Anfragen die Programmversion und legen Sie, wenn "
                       "möglich, den Bericht des betroffenen Auftrags bei."),
        false));
    return box;
}

}  // namespace

// Widgets are stacked in the order they are added; the final stretch takes the spare height.
SupportPage::SupportPage(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakePageHeading(QStringLiteral("Support"),
                                      QStringLiteral("Hilfe zum Programm und der Weg zu uns.")));
    layout->addWidget(HelpBox());
    layout->addWidget(ContactBox());
    layout->addWidget(VersionBox());
    layout->addStretch(1);
}

}  // namespace quillav
