/*
 * Builds the information dialog: a banner drawn in code, the program and module versions, and two
 * pages. The pages are the legal notice and the intro page, switched by two checkable buttons in
 * an exclusive group. The intro file is loaded only when its page is first shown through
 * ShowInformationPage. Callers may also use that method to open the dialog on the intro page.
 */
#include "infodialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Drawn at the screen's pixel density, so that it stays sharp at a scale of 2.
QPixmap banner(qreal devicePixelRatio)
{
    // Logical size in device-independent pixels; the pixmap holds size times the ratio, so at 2 it
    // has 840 x 128 pixels shown as 420 x 64.
    const QSize size(420, 64);
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, QColor(0, 51, 153));
    gradient.setColorAt(1, QColor(102, 153, 255));
    // The gradient runs left to right over the full width.
    painter.fillRect(QRect(QPoint(), size), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPointSize(22);
    font.setBold(true);
    painter.setFont(font);
    // The name sits 16 pixels in from the left, centred in height.
    painter.drawText(QRect(QPoint(), size).adjusted(16, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Vindaro"));
    return pixmap;
}

} // namespace

TInfofrm::TInfofrm(const QString& programDir, const QString& moduleVersion, QWidget* parent)
    : QDialog(parent), m_programDir(programDir)
{
    setObjectName(QStringLiteral("TInfofrm"));
    setWindowTitle(QStringLiteral("Info..."));
    auto* layout = new QVBoxLayout(this);

    auto* picture = new QLabel(this);
    // The ratio is read once when the dialog is built; moving the dialog to a screen with another
    // ratio does not redraw the banner.
    picture->setPixmap(banner(devicePixelRatioF()));
    layout->addWidget(picture);

    // This class's own constant, separate from TUpdateFrm::ProgramVersion even though both hold
    // "2.06".
    auto* version = new QLabel(QStringLiteral("Version %1").arg(QLatin1String(ProgramVersion)), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    QFont big = version->font();
    big.setPointSize(16);
    big.setBold(true);
    version->setFont(big);
    layout->addWidget(version);
    auto* module = new QLabel(QStringLiteral("Konfigurationsdatei Version %1 ").arg(moduleVersion), this);
    module->setObjectName(QStringLiteral("lblModuleVersion"));
    layout->addWidget(module);

    auto* bar = new QToolBar(this);
    CopyChkBtn = new QToolButton(bar);
    CopyChkBtn->setObjectName(QStringLiteral("CopyChkBtn"));
    CopyChkBtn->setText(QStringLiteral("Rechtliches"));
    CopyChkBtn->setCheckable(true);
    InfoChkBtn = new QToolButton(bar);
    InfoChkBtn->setObjectName(QStringLiteral("InfoChkBtn"));
    InfoChkBtn->setText(QStringLiteral("Informationen"));
    InfoChkBtn->setCheckable(true);
    // A button group is exclusive by default, so checking one button unchecks the other.
    auto* group = new QButtonGroup(this);
    group->addButton(CopyChkBtn);
    group->addButton(InfoChkBtn);
    bar->addWidget(CopyChkBtn);
    bar->addWidget(InfoChkBtn);
    layout->addWidget(bar);

    m_pages = new QStackedWidget(this);
    auto* notice = new QLabel(
        QStringLiteral("Vindaro – Werkzeug für Käufer und Verkäufer auf eBay Deutschland.\n"
                       "© Norvik Soft. Alle Rechte vorbehalten.\n\n"
                       "Benutzen Sie Suche | Nach Aktualisierungen suchen..., um das \n"
                       "Programm auf den neusten Stand zu bringen.\n\n"
                       "Vindaro wurde unabhängig von eBay entwickelt und steht in keiner Verbindung zu eBay. "
                       "Die Angaben im Programm stammen von den Seiten der Website und werden ohne Gewähr angezeigt; "
                       "für Gebote und Käufe bleibt allein die Website maßgeblich."),
        m_pages);
    notice->setObjectName(QStringLiteral("LegalNotice"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Page 0 is the notice and page 1 the intro browser; the indices set below depend on this
    // order.
    m_pages->addWidget(notice);
    m_intro = new QTextBrowser(m_pages);
    m_intro->setObjectName(QStringLiteral("IntroBrowser"));
    m_intro->setOpenExternalLinks(true);
    m_pages->addWidget(m_intro);
    layout->addWidget(m_pages, 1);

    // Only clicks switch pages; setChecked on a button does not, which is why the index is set by
    // hand below and in ShowInformationPage.
    connect(CopyChkBtn, &QToolButton::clicked, this, [this] { m_pages->setCurrentIndex(0); });
    connect(InfoChkBtn, &QToolButton::clicked, this, &TInfofrm::ShowInformationPage);
    // The dialog starts on the legal notice, with its button checked to match.
    CopyChkBtn->setChecked(true);
    m_pages->setCurrentIndex(0);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // A small dialog of fixed size, like the others: no resize grip, no maximise.
    // At least the design's 460 x 420, larger where the desktop's font needs more room.
    setFixedSize(sizeHint().expandedTo(QSize(460, 420)));
    setSizeGripEnabled(false);
}

void TInfofrm::ShowInformationPage()
{
    // Checking the button here keeps the buttons in step when the page is opened from outside
    // rather than by a click.
    InfoChkBtn->setChecked(true);
    // An empty source means the page was never loaded. Later calls keep the loaded page, including
    // any link the user followed on it.
    if (m_intro->source().isEmpty())
        m_intro->setSource(QUrl::fromLocalFile(QDir(m_programDir).filePath(QStringLiteral("Html/intro.html"))));
    m_pages->setCurrentIndex(1);
}
