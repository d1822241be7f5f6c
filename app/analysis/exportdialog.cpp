/*
 * Builds the export dialog's widgets and runs an export from them. The field list is filled from
 * ColMemData in its order, one checkable item per field. SetMarkedArticles enables the
 * marked-articles choice only when it gets a list. OKBtnClick opens the target through
 * TCSVExporter, gathers the checked field names and hands them, with the marked numbers if chosen,
 * to ArticleExport::Run. Run's progress callbacks drive the bar and read m_stopRequested, which
 * reject raises. m_running marks the span of a run, so reject and a second OK know that one is
 * underway.
 */
#include "exportdialog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// How often a running export lets the window repaint and the Abbrechen button answer.
constexpr qint64 RepaintIntervalMs = 50;

} // namespace

TExportfrm::TExportfrm(Services services, QWidget* parent) : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("Exportfrm"));
    setWindowTitle(QStringLiteral("Artikel exportieren..."));

    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Es können nur bereits gespeicherte Artikel exportiert werden. Öffne dazu eine "
                                       "Sektion und markiere die gewünschten Artikel, oder exportiere alle Artikel in "
                                       "der Datenbank."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    layout->addWidget(Label1);

    auto* body = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    auto* fieldsLabel = new QLabel(QStringLiteral("&Felder:"), this);
    left->addWidget(fieldsLabel);
    lstExport = new QListWidget(this);
    lstExport->setObjectName(QStringLiteral("lstExport"));
    fieldsLabel->setBuddy(lstExport);
    lstExport->setAccessibleName(QStringLiteral("Felder"));
    // One unchecked item per offered field, in ColMemData order; the item text is the ColName that
    // ArticleExport receives as a chosen field name.
    for (const TExportColumn& column : ColMemData()) {
        auto* item = new QListWidgetItem(column.ColName, lstExport);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    left->addWidget(lstExport, 1);
    auto* selectButtons = new QHBoxLayout();
    SelAllBtn = new QPushButton(QStringLiteral("A&lle Felder"), this);
    SelAllBtn->setObjectName(QStringLiteral("SelAllBtn"));
    SelNoneBtn = new QPushButton(QStringLiteral("&Kein Feld"), this);
    SelNoneBtn->setObjectName(QStringLiteral("SelNoneBtn"));
    selectButtons->addWidget(SelAllBtn);
    selectButtons->addWidget(SelNoneBtn);
    left->addLayout(selectButtons);
    body->addLayout(left, 1);

    auto* right = new QVBoxLayout();
    auto* progressLabel = new QLabel(QStringLiteral("Fortschritt:"), this);
    right->addWidget(progressLabel);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setOrientation(Qt::Vertical);
    Progress->setTextVisible(false);
    Progress->setValue(0);
    right->addWidget(Progress, 1, Qt::AlignHCenter);
    body->addLayout(right);
    layout->addLayout(body, 1);

    auto* fileLabel = new QLabel(QStringLiteral("Exportieren in &Datei:"), this);
    layout->addWidget(fileLabel);
    auto* fileRow = new QHBoxLayout();
    edFileName = new QLineEdit(this);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    fileLabel->setBuddy(edFileName);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setAccessibleName(QStringLiteral("Datei wählen"));
    fileRow->addWidget(edFileName, 1);
    fileRow->addWidget(SpeedButton1);
    layout->addLayout(fileRow);

    auto* what = new QGroupBox(QStringLiteral("Was soll exportiert werden:"), this);
    auto* whatLayout = new QVBoxLayout(what);
    chkExportAll = new QRadioButton(QStringLiteral("&Alle gespeicherten Artikel in der Datenbank"), what);
    chkExportAll->setObjectName(QStringLiteral("chkExportAll"));
    chkExportAll->setChecked(true);
    chkExportSel = new QRadioButton(QStringLiteral("Die &markierten Artikel"), what);
    chkExportSel->setObjectName(QStringLiteral("chkExportSel"));
    // Stays disabled until SetMarkedArticles receives a list of marked articles.
    chkExportSel->setEnabled(false);
    whatLayout->addWidget(chkExportAll);
    whatLayout->addWidget(chkExportSel);
    layout->addWidget(what);

    auto* buttons = new QHBoxLayout();
    HelpBtn = new QPushButton(QStringLiteral("&Hilfe"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setAutoDefault(false);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    buttons->addWidget(HelpBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    // The design's 417 x 500, larger where the desktop's font needs more room.
    setFixedSize(sizeHint().expandedTo(QSize(417, 500)));

    connect(SelAllBtn, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(SelNoneBtn, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TExportfrm::SpeedButton1Click);
    connect(OKBtn, &QPushButton::clicked, this, &TExportfrm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TExportfrm::reject);
    // The help request is passed on only when a showHelp callback was given; otherwise the button
    // does nothing.
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        if (m_services.showHelp)
            m_services.showHelp(QStringLiteral("export"));
    });
}

TExportfrm::~TExportfrm() = default;

void TExportfrm::SetDefaultFile(const QString& programDir)
{
    edFileName->setText(QDir(programDir).filePath(QStringLiteral("kor-export.csv")));
}

void TExportfrm::SetMarkedArticles(std::optional<QList<qint64>> marked)
{
    m_marked = std::move(marked);
    chkExportSel->setEnabled(m_marked.has_value());
    // Without a list the all-articles option is checked, so a disabled marked option is never left
    // selected.
    if (!m_marked)
        chkExportAll->setChecked(true);
}

void TExportfrm::setAllChecked(bool checked)
{
    for (int i = 0; i < lstExport->count(); ++i)
        lstExport->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TExportfrm::SpeedButton1Click()
{
    // A save dialog that starts at the current file name; with csv as default suffix, a name typed
    // without an extension gets .csv added. The line edit changes only when the user accepts and a
    // file was selected.
    QFileDialog chooser(this, QStringLiteral("Datei wählen..."));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setDefaultSuffix(QStringLiteral("csv"));
    chooser.setNameFilters({QStringLiteral("CSV-Dateien (*.csv)"), QStringLiteral("Text-Dateien (*.txt)"),
                            QStringLiteral("Alle Dateien (*)")});
    chooser.selectFile(edFileName->text());
    if (chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty())
        edFileName->setText(chooser.selectedFiles().constFirst());
}

void TExportfrm::reject()
{
    // During a run, Abbrechen, Escape and closing the window only raise m_stopRequested;
    // progress.advanced returns its negation, which stops Run at its next row.
    if (m_running)
        m_stopRequested = true;
    else
        QDialog::reject();
}

void TExportfrm::OKBtnClick()
{
    // Ignores a second start while processEvents inside a run delivers events to this dialog.
    if (m_running)
        return;
    TCSVExporter writer;
    // When the user declines to overwrite or the file cannot be created, the dialog stays open, so
    // another file name can be entered.
    if (!writer.OpenTarget(edFileName->text())) {
        writer.Finish();
        return;
    }

    // The list keeps only the chosen fields, in their order.
    QStringList chosen;
    // Walks backwards so that taking item i leaves the indexes still to visit unchanged, and
    // prepends so chosen keeps list order; unchecked items are removed from the list for good.
    for (int i = lstExport->count() - 1; i >= 0; --i) {
        if (lstExport->item(i)->checkState() == Qt::Checked)
            chosen.prepend(lstExport->item(i)->text());
        else
            delete lstExport->takeItem(i);
    }

    std::optional<QList<qint64>> marked;
    // The marked list is used only when its option is both checked and enabled; otherwise marked
    // stays empty and every stored article is written.
    if (chkExportSel->isChecked() && chkExportSel->isEnabled())
        marked = m_marked;

    m_running = true;
    m_stopRequested = false;
    OKBtn->setEnabled(false);
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    ArticleExport::Progress progress;
    progress.started = [this](int maximum) {
        // At least 1 as maximum: a range of 0 to 0 would turn the bar into a busy indicator when
        // there are no rows.
        Progress->setRange(0, qMax(maximum, 1));
        Progress->setValue(0);
    };
    progress.advanced = [this, &sinceRepaint](int written) {
        // Repainting and event processing happen at most every 50 ms rather than per row, so they
        // do not slow a large export; returning false ends the run.
        if (sinceRepaint.elapsed() >= RepaintIntervalMs) {
            Progress->setValue(written);
            QApplication::processEvents();
            sinceRepaint.restart();
        }
        return !m_stopRequested;
    };
    // The progress lambdas capture sinceRepaint by reference and are only called within Run, which
    // returns before this method ends.
    ArticleExport run(chosen, m_services.lookups);
    // Without an article table nothing is written: the file opened above is just closed, so it
    // stays empty.
    if (m_services.articles)
        run.Run(*m_services.articles, writer, marked, progress);
    else
        writer.Finish();
    // The dialog closes after every run, whether it finished, was stopped or failed; Run has
    // already shown its closing or error message.
    m_running = false;
    accept();
}
