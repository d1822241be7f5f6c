/*
 * Builds the Update-Center dialog, which offers three jobs: replacing the module, reading the
 * categories and matching the clock to the site's time. The module update is left to
 * TModuleUpdater, whose signals drive the status label, the online version label and the progress
 * bar. The category update and the time call run inside the button handlers and return only when
 * they have ended. While either runs, setModuleWorkRunning keeps the other buttons from starting a
 * second module call. The settings are shared by the confirmation window, the updater's public key
 * and the site-time display.
 */
#include "updatefrm.h"

#include "siteclock.h"

#include "categoryupdate.h"
#include "korkeys.h"
#include "moduleexports.h"
#include "moduleupdater.h"
#include "services.h"
#include "testplugin.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// A word-wrapping label owned by `parent`, used for the long explanations so that the fixed-size
// layout wraps them instead of growing wide.
QLabel* wrapped(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The confirmation window of the module update: the information page and the question.
bool confirmUpdate(QWidget* parent, const QByteArray& page, SettingsFile& settings)
{
    // A modal dialog on the stack; every widget below is its child and is deleted with it when the
    // function returns.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("UpdateConfirm"));
    dialog.setWindowTitle(QStringLiteral("Update-Center"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QTextBrowser(&dialog);
    text->setOpenLinks(false);
    // Shown as text with its markup: nothing of the page is fetched or run. Decoded as the reader
    // decodes it, so the maker's umlauts read the same here.
    text->setHtml(DecodeUpdatePage(page));
    layout->addWidget(text);
    auto* future = new QCheckBox(QStringLiteral("C&heck for updates in the future"), &dialog);
    future->setChecked(settings.Get(KorKeys::CheckUpdateDays) > 0);
    layout->addWidget(future);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The check box is saved after exec returns, whichever button was pressed; only the button
    // decides the result.
    const bool ok = dialog.exec() == QDialog::Accepted;
    // Cleared, the start-up question stops asking; ticked again, it asks at the usual interval.
    if (!future->isChecked())
        settings.Set(KorKeys::CheckUpdateDays, 0);
    else if (settings.Get(KorKeys::CheckUpdateDays) <= 0)
        settings.Remove(KorKeys::CheckUpdateDays);
    return ok;
}

} // namespace

// The widgets are created before the updater and the category update because the connections at
// the end point at them.
TUpdateFrm::TUpdateFrm(TTestPlugIn& module, CategoryTable& categories, SettingsFile& settings, QWidget* parent)
    : QDialog(parent), m_module(module), m_categories(categories), m_settings(settings)
{
    setObjectName(QStringLiteral("UpdateFrm"));
    setWindowTitle(QStringLiteral("Update-Center"));
    auto* layout = new QVBoxLayout(this);

    auto* moduleBox = new QGroupBox(QStringLiteral("Konfigurationsdatei aktualisieren*"), this);
    auto* moduleLayout = new QGridLayout(moduleBox);
    moduleLayout->addWidget(
        wrapped(QStringLiteral("Die Konfigurationsdatei besagt, wie die eBay-Seite aufgebaut ist und steuert die Suche "
                               "von Vindaro. Sie sollte deshalb immer auf dem neusten Stand sein. Bitte gehe ins "
                               "Internet, bevor Du auf \"Starten\" klickst."),
                moduleBox),
        0, 0, 1, 3);
    lblProgramVersion = new QLabel(QString::fromLatin1(ProgramVersion), moduleBox);
    lblProgramVersion->setObjectName(QStringLiteral("lblProgramVersion"));
    lblModuleVersion = new QLabel(moduleBox);
    lblModuleVersion->setObjectName(QStringLiteral("lblModuleVersion"));
    lblOnlineVersion = new QLabel(QStringLiteral("\"Starten\", um nachzusehen"), moduleBox);
    lblOnlineVersion->setObjectName(QStringLiteral("lblOnlineVersion"));
    moduleLayout->addWidget(new QLabel(QStringLiteral("Programmversion:"), moduleBox), 1, 0);
    moduleLayout->addWidget(lblProgramVersion, 1, 1);
    moduleLayout->addWidget(new QLabel(QStringLiteral("Konfigurationsdatei Version auf diesem Computer:"), moduleBox),
                            2, 0);
    moduleLayout->addWidget(lblModuleVersion, 2, 1);
    moduleLayout->addWidget(new QLabel(QStringLiteral("Konfigurationsdatei Version verfügbar im Internet:"), moduleBox),
                            3, 0);
    moduleLayout->addWidget(lblOnlineVersion, 3, 1);
    Button1 = new QPushButton(QStringLiteral("Starten"), moduleBox);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Stopp"), moduleBox);
    Button2->setObjectName(QStringLiteral("Button2"));
    moduleLayout->addWidget(Button1, 1, 2);
    moduleLayout->addWidget(Button2, 2, 2);
    lblStatus = new QLabel(QStringLiteral("Status"), moduleBox);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    moduleLayout->addWidget(lblStatus, 4, 0, 1, 3);
    Progress = new QProgressBar(moduleBox);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setValue(0);
    moduleLayout->addWidget(Progress, 5, 0, 1, 3);
    layout->addWidget(moduleBox);

    auto* catBox = new QGroupBox(QStringLiteral("Kategorien aktualisieren*"), this);
    auto* catLayout = new QHBoxLayout(catBox);
    catLayout->addWidget(
        wrapped(QStringLiteral("Zusätzlich müssen von Zeit zu Zeit danach die Kategorien aktualisiert werden."),
                catBox),
        1);
    CatBtn = new QPushButton(QStringLiteral("Kategorien"), catBox);
    CatBtn->setObjectName(QStringLiteral("CatBtn"));
    catLayout->addWidget(CatBtn);
    layout->addWidget(catBox);

    auto* timeBox = new QGroupBox(QStringLiteral("Systemzeit aktualisieren"), this);
    auto* timeLayout = new QHBoxLayout(timeBox);
    timeLayout->addWidget(
        wrapped(QStringLiteral("eBay geht nach einer offiziellen eBay-Zeit, welche bestimmt, wann ein Artikel beendet "
                               "ist. Mit dieser Funktion kannst Du deine Systemzeit auf die genau eBay-Zeit "
                               "einstellen."),
                timeBox),
        1);
    TimeBtn = new QPushButton(QStringLiteral("eBay-Zeit"), timeBox);
    TimeBtn->setObjectName(QStringLiteral("TimeBtn"));
    timeLayout->addWidget(TimeBtn);
    layout->addWidget(timeBox);
    // Where the clock may not be set, the programs count in the measured difference.
    auto* offsetLayout = new QHBoxLayout;
    lblSiteTime = new QLabel(this);
    lblSiteTime->setObjectName(QStringLiteral("lblSiteTime"));
    ClearTimeBtn = new QPushButton(QStringLiteral("Abweichung löschen"), this);
    ClearTimeBtn->setObjectName(QStringLiteral("ClearTimeBtn"));
    ClearTimeBtn->setToolTip(QStringLiteral("Die gemessene Abweichung vergessen und wieder nach der Uhr dieses Computers rechnen"));
    offsetLayout->addWidget(lblSiteTime, 1);
    offsetLayout->addWidget(ClearTimeBtn);
    layout->addLayout(offsetLayout);
    // showSiteTime needs lblSiteTime and ClearTimeBtn, so it is called only after both exist.
    connect(ClearTimeBtn, &QPushButton::clicked, this, &TUpdateFrm::ClearTimeBtnClick);
    showSiteTime();

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(
        wrapped(QStringLiteral("*Diese Vorgänge können je nach Verbindung einige Zeit beanspuchen."), this), 1);
    HelpBtn = new QPushButton(QStringLiteral("Hilfe"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    CloseBtn = new QPushButton(QStringLiteral("Schließen"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    bottom->addWidget(HelpBtn);
    bottom->addWidget(CloseBtn);
    layout->addLayout(bottom);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Both workers are children of the dialog and are deleted with it, which is why the destructor
    // can be defaulted.
    m_updater = new TModuleUpdater(m_module, this);
    m_categoryUpdate = new TCategoryUpdate(this);

    // 1.-2. The versions, and what the updater needs; a failure here only leaves a label empty.
    if (auto getVersion = VINDARO_RESOLVE(m_module, GetVersion)) {
        lblModuleVersion->setText(QString::fromLatin1(getVersion()));
        // The updater compares against exactly the text shown. Without GetVersion the product
        // version is not set here.
        m_updater->SetProductVersion(lblModuleVersion->text());
    }
    // Entry 4 of the module's texts is used as the information page; when the module does not give
    // it, the URL is empty.
    m_updater->SetInfoUrl(QUrl(moduleText(4)));
    m_updater->SetPublicKey(m_settings.Get(KorKeys::UpdatePublicKey));
    m_updater->SetConfirmation(
        [this](const UpdateInfo&, const QByteArray& page) { return confirmUpdate(this, page, m_settings); });

    connect(m_updater, &TModuleUpdater::Status, lblStatus, &QLabel::setText);
    connect(m_updater, &TModuleUpdater::OnlineVersion, lblOnlineVersion, &QLabel::setText);
    connect(m_updater, &TModuleUpdater::Progress, this, [this](qint64 total, qint64 received) {
        // The bar counts in kilobytes so that large files stay in an int.
        Progress->setMaximum(static_cast<int>(std::max<qint64>(1, total / 1024)));
        Progress->setValue(static_cast<int>(std::min<qint64>(received / 1024, Progress->maximum())));
    });
    // The version is read again so that the next check compares with the new module. If GetVersion
    // is missing, the old label text is passed on.
    connect(m_updater, &TModuleUpdater::ModuleReplaced, this, [this] {
        if (auto getVersion = VINDARO_RESOLVE(m_module, GetVersion))
            lblModuleVersion->setText(QString::fromLatin1(getVersion()));
        m_updater->SetProductVersion(lblModuleVersion->text());
        emit ModuleReplaced();
    });
    connect(m_categoryUpdate, &TCategoryUpdate::Status, lblStatus, &QLabel::setText);
    // The categories share the module's bar. A maximum of at least 1 keeps a zero maximum from
    // switching the bar to its busy display.
    connect(m_categoryUpdate, &TCategoryUpdate::Progress, this, [this](int maximum, int position) {
        Progress->setMaximum(std::max(1, maximum));
        Progress->setValue(position);
    });

    // A click while a check runs does nothing, because Check ignores calls then.
    connect(Button1, &QPushButton::clicked, m_updater, &TModuleUpdater::Check);
    connect(Button2, &QPushButton::clicked, m_updater, &TModuleUpdater::Stop);
    connect(CatBtn, &QPushButton::clicked, this, &TUpdateFrm::CatBtnClick);
    connect(TimeBtn, &QPushButton::clicked, this, &TUpdateFrm::TimeBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, [this] { emit HelpRequested(QStringLiteral("updatecenter")); });
    // Closing goes through reject, the same path that Escape and the window's close button take.
    connect(CloseBtn, &QPushButton::clicked, this, &TUpdateFrm::reject);
}

TUpdateFrm::~TUpdateFrm() = default;

// Asks the module's GetTheURL for entry `index` and reads the bytes as Latin-1. It returns an
// empty string when the function cannot be resolved or returns null.
QString TUpdateFrm::moduleText(unsigned index)
{
    auto getTheUrl = VINDARO_RESOLVE(m_module, GetTheURL);
    const char* text = getTheUrl ? getTheUrl(index) : nullptr;
    return text ? QString::fromLatin1(text) : QString();
}

void TUpdateFrm::reject()
{
    // Closing while the categories are read would pull the dialog away under the running update.
    if (m_categoryUpdate->IsRunning()) {
        m_categoryUpdate->RequestCancel();
        return;
    }
    // Any running download is aborted before the dialog is hidden.
    m_updater->Stop();
    QDialog::reject();
}

void TUpdateFrm::CatBtnClick()
{
    // The same button starts the update or, while it runs, cancels it.
    if (m_categoryUpdate->IsRunning())
        m_categoryUpdate->RequestCancel();
    else
        RunCategoryUpdate();
}

void TUpdateFrm::setModuleWorkRunning(bool running)
{
    // While the module works, the dialog's events keep running: nothing may start a second module
    // call or swap the module under the running one. The category button stays as its cancel.
    Button1->setEnabled(!running);
    TimeBtn->setEnabled(!running);
}

void TUpdateFrm::RunCategoryUpdate()
{
    setModuleWorkRunning(true);
    CatBtn->setText(QStringLiteral("Abbrechen"));
    // The source wraps the module only for this call; it is a local, which works because Run has
    // ended before the function returns.
    ModuleCategorySource source(m_module);
    // The maker's forum lives beside the update page.
    const QUrl info(moduleText(4));
    const QString forum = info.isValid() ? info.resolved(QUrl(QStringLiteral("/forum/"))).toString() : QString();
    m_categoryUpdate->Run(source, m_categories, forum);
    CatBtn->setText(QStringLiteral("Kategorien"));
    setModuleWorkRunning(false);
    // Emitted after a cancelled run as well.
    emit CategoriesUpdated();
}

void TUpdateFrm::TimeBtnClick()
{
    setModuleWorkRunning(true);
    // Unlike the category update, the time call needs no cancel, so the category button is
    // disabled too.
    CatBtn->setEnabled(false);
    // When the module lacks SetEbayTime, the module's last error is shown instead.
    if (auto setTime = VINDARO_RESOLVE(m_module, SetEbayTime))
        setTime();
    else
        ShowError(m_module.LastError());
    CatBtn->setEnabled(true);
    setModuleWorkRunning(false);
    // Refreshes the label from whatever offset the settings hold now.
    showSiteTime();
}

void TUpdateFrm::ClearTimeBtnClick()
{
    // Forgets both the stored offset and the installed clock's offset, so the running clock stops
    // using it at once. When the installed clock is not a SiteClock, the cast gives null and only
    // the settings are cleared.
    SiteTimeOffset::Clear(m_settings);
    if (auto* clock = dynamic_cast<SiteClock*>(HostServices::InstalledClock()))
        clock->SetOffset({});
    showSiteTime();
}

void TUpdateFrm::showSiteTime()
{
    // The local time comes from the SiteClock when one is installed, otherwise from the system
    // clock.
    const SiteTimeOffset offset = SiteTimeOffset::Load(m_settings);
    QDateTime localNow = QDateTime::currentDateTime();
    if (auto* clock = dynamic_cast<SiteClock*>(HostServices::InstalledClock()))
        localNow = clock->LocalNow();
    lblSiteTime->setText(SiteTimeOffsetText(offset, localNow));
    // There is nothing to clear until an offset has been measured.
    ClearTimeBtn->setEnabled(offset.IsKnown());
}
