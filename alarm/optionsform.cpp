/*
 * Builds the options dialog with three tabs: alarm timing and kind, the background refresh, and
 * information. The constructor fills it from the hours and minutes passed in, the settings file
 * and the autostart entry; Options only reads the widgets back and writes nothing. One event
 * filter serves two jobs: it lets only digit keys into the number fields and makes the home-page
 * label act as a link. Leaving the hour or minute field turns an alarm window of zero into ten
 * minutes.
 */
#include "optionsform.h"

#include "alarmkeys.h"
#include "autostart.h"
#include "themecolors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Without wrapping, stepping past the maximum stops there instead of jumping back to 0. With
// keyboard tracking off, the value changes when editing ends or a step is taken, not on each
// keystroke.
QSpinBox* numberField(const QString& name, int maximum, QWidget* parent)
{
    auto* field = new QSpinBox(parent);
    field->setObjectName(name);
    field->setRange(0, maximum);
    field->setWrapping(false);
    // A text that is no number in range (an empty field) leaves the value as it was.
    field->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    field->setKeyboardTracking(false);
    return field;
}

} // namespace

// The settings are read only in this constructor and not kept. The alarm window comes from the
// caller, not from the settings.
Toptionsfrm::Toptionsfrm(int hours, int minutes, SettingsFile& settings, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Toptionsfrm"));
    setWindowTitle(QStringLiteral("Klaxira - Einstellungen..."));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_optPages = new QTabWidget(this);
    m_optPages->setObjectName(QStringLiteral("optPages"));

    // --- "Allgemein" ---
    auto* mainSheet = new QWidget;
    mainSheet->setObjectName(QStringLiteral("MainSheet"));
    auto* grid = new QGridLayout(mainSheet);
    auto* label1 = new QLabel(QStringLiteral("Alarmierung"), mainSheet);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = label1->font();
    bold.setBold(true);
    label1->setFont(bold);
    grid->addWidget(label1, 0, 0, 1, 2);

    // The ranges 0–23 and 0–59 cap the alarm window at 23 h 59 min. Both may stand at 0 while the
    // user edits; numberFieldLeft mends that.
    m_edHour = numberField(QStringLiteral("edHour"), 23, mainSheet);
    m_edMinute = numberField(QStringLiteral("edMinute"), 59, mainSheet);
    auto* label2 = new QLabel(QStringLiteral("Stunden und"), mainSheet);
    label2->setObjectName(QStringLiteral("Label2"));
    auto* label3 = new QLabel(QStringLiteral("Minuten vor dem Ablauf"), mainSheet);
    label3->setObjectName(QStringLiteral("Label3"));
    // The hour field gets its own accessible name because the visible text beside it, "Stunden
    // und", only makes sense together with the minute field.
    m_edHour->setAccessibleName(QStringLiteral("Stunden vor dem Ablauf"));
    m_edMinute->setAccessibleName(label3->text());
    auto* windowRow = new QHBoxLayout;
    windowRow->addWidget(m_edHour);
    windowRow->addWidget(label2);
    windowRow->addWidget(m_edMinute);
    windowRow->addWidget(label3);
    windowRow->addStretch();
    grid->addLayout(windowRow, 1, 0, 1, 2);

    auto* label4 = new QLabel(QStringLiteral("Alarmierungsart:"), mainSheet);
    label4->setObjectName(QStringLiteral("Label4"));
    grid->addWidget(label4, 2, 0, 1, 2);
    m_alarmType = new QComboBox(mainSheet);
    m_alarmType->setObjectName(QStringLiteral("AlarmType"));
    m_alarmType->addItems({QStringLiteral("Übersicht anzeigen"), QStringLiteral("Nur Alarmsignal und blinkendes Icon"),
                           QStringLiteral("Übersicht anzeigen und Alarmsignal")});
    grid->addWidget(m_alarmType, 3, 0, 1, 2);

    m_chkCloseToTray = new QCheckBox(QStringLiteral("Nach dem Schließen im Tray anzeigen"), mainSheet);
    m_chkCloseToTray->setObjectName(QStringLiteral("chkCloseToTray"));
    m_chkStartup = new QCheckBox(QStringLiteral("Beim Anmelden automatisch starten"), mainSheet);
    m_chkStartup->setObjectName(QStringLiteral("chkStartup"));
    m_chkKOR = new QCheckBox(QStringLiteral("Mit Vindaro automatisch starten"), mainSheet);
    m_chkKOR->setObjectName(QStringLiteral("chkKOR"));
    grid->addWidget(m_chkCloseToTray, 4, 0, 1, 2);
    grid->addWidget(m_chkStartup, 5, 0, 1, 2);
    grid->addWidget(m_chkKOR, 6, 0, 1, 2);
    grid->setRowStretch(7, 1);
    m_optPages->addTab(mainSheet, QStringLiteral("Allgemein"));

    // --- the background refresh ---
    auto* refreshSheet = new QWidget;
    refreshSheet->setObjectName(QStringLiteral("RefreshSheet"));
    auto* refreshGrid = new QGridLayout(refreshSheet);
    m_chkAutoRefresh = new QCheckBox(QStringLiteral("Beobachtete Artikel selbst aktualisieren"), refreshSheet);
    m_chkAutoRefresh->setObjectName(QStringLiteral("chkAutoRefresh"));
    refreshGrid->addWidget(m_chkAutoRefresh, 0, 0, 1, 2);
    m_edPause = numberField(QStringLiteral("edPause"), 3600, refreshSheet);
    // This raises numberField's lower bound, so the pause ranges from 1 to 3600 seconds.
    m_edPause->setMinimum(1);
    auto* pauseRow = new QHBoxLayout;
    auto* pauseLabel = new QLabel(QStringLiteral("Pause zwischen zwei Anfragen:"), refreshSheet);
    pauseLabel->setObjectName(QStringLiteral("lblPause"));
    pauseLabel->setBuddy(m_edPause);
    pauseRow->addWidget(pauseLabel);
    pauseRow->addWidget(m_edPause);
    pauseRow->addWidget(new QLabel(QStringLiteral("Sekunden"), refreshSheet));
    pauseRow->addStretch();
    refreshGrid->addLayout(pauseRow, 1, 0, 1, 2);
    m_chkNotifyChanges = new QCheckBox(QStringLiteral("Bei Änderungen benachrichtigen"), refreshSheet);
    m_chkNotifyChanges->setObjectName(QStringLiteral("chkNotifyChanges"));
    refreshGrid->addWidget(m_chkNotifyChanges, 2, 0, 1, 2);
    refreshGrid->setRowStretch(3, 1);
    // The pause and the notifications belong to the refresh.
    connect(m_chkAutoRefresh, &QCheckBox::toggled, this, [this](bool on) {
        m_edPause->setEnabled(on);
        m_chkNotifyChanges->setEnabled(on);
    });
    m_optPages->addTab(refreshSheet, QStringLiteral("Aktualisierung"));

    // --- information ---
    auto* infoSheet = new QWidget;
    infoSheet->setObjectName(QStringLiteral("InfoSheet"));
    auto* info = new QVBoxLayout(infoSheet);
    auto* lblVersion = new QLabel(QStringLiteral("Klaxira Version %1").arg(QStringLiteral("1.00")), infoSheet);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont big = lblVersion->font();
    big.setBold(true);
    big.setPointSize(13);
    lblVersion->setFont(big);
    info->addWidget(lblVersion);
    info->addWidget(new QLabel(QStringLiteral("Mehr Infos dazu auf unserer Internet-Seite"), infoSheet));
    // The label shows the home-page address from the settings. The event filter parses this text
    // as a URL on a click.
    m_label7 = new QLabel(settings.Get(AlarmIni::HomePage), infoSheet);
    m_label7->setObjectName(QStringLiteral("Label7"));
    QPalette navy = m_label7->palette();
    navy.setColor(QPalette::WindowText, ThemeColors::Title(navy));
    m_label7->setPalette(navy);
    m_label7->setCursor(Qt::PointingHandCursor);
    m_label7->installEventFilter(this);
    info->addWidget(m_label7);
    info->addWidget(new QLabel(QStringLiteral("oder in der Hilfe."), infoSheet));
    info->addStretch();
    m_optPages->addTab(infoSheet, QStringLiteral("Info"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_optPages);
    layout->addWidget(buttons);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Only digits and Backspace may be typed into the number fields.
    for (QSpinBox* field : {m_edHour, m_edMinute, m_edPause}) {
        field->installEventFilter(this);
        if (QLineEdit* edit = field->findChild<QLineEdit*>())
            edit->installEventFilter(this);
    }
    // Only the alarm window is corrected here. The pause field already has a minimum of 1.
    for (QSpinBox* field : {m_edHour, m_edMinute})
        connect(field, &QAbstractSpinBox::editingFinished, this, &Toptionsfrm::numberFieldLeft);

    // The values in use.
    m_edHour->setValue(hours);
    m_edMinute->setValue(minutes);
    const int type = settings.Get(AlarmIni::AlarmType);
    // A stored type outside 0–2 selects no entry (index -1), and Options then returns -1. For
    // example, a stored 5 gives -1.
    m_alarmType->setCurrentIndex(type >= 0 && type <= 2 ? type : -1);
    m_chkCloseToTray->setChecked(settings.Get(AlarmIni::CloseToTray));
    // Without an autostart folder, the box stays unchecked, and Options leaves the startup value
    // at its AlarmOptions default.
    m_startupKnown = !TAutostart::Folder().isEmpty();
    m_chkStartup->setChecked(m_startupKnown && TAutostart::Exists());
    m_chkKOR->setChecked(settings.Get(AlarmIni::StartupKOR));
    m_chkAutoRefresh->setChecked(settings.Get(AlarmIni::AutoRefresh));
    const int pause = settings.Get(AlarmIni::RefreshPause);
    // A negative stored pause uses the key's default. setValue clamps other values into 1–3600, so
    // a stored 0 shows as 1.
    m_edPause->setValue(pause < 0 ? AlarmIni::RefreshPause.def : pause);
    m_chkNotifyChanges->setChecked(settings.Get(AlarmIni::NotifyChanges));
    // Needed for an unchecked box: setChecked(false) on a box that is already unchecked emits no
    // toggled, so the handler above would not run.
    m_edPause->setEnabled(m_chkAutoRefresh->isChecked());
    m_chkNotifyChanges->setEnabled(m_chkAutoRefresh->isChecked());
    m_optPages->setCurrentIndex(0);
}

int Toptionsfrm::HrValue() const
{
    return m_edHour->value();
}

int Toptionsfrm::MinValue() const
{
    return m_edMinute->value();
}

void Toptionsfrm::numberFieldLeft()
{
    // An alarm window of nothing would never alarm.
    if (m_edHour->value() == 0 && m_edMinute->value() == 0)
        m_edMinute->setValue(10);
}

AlarmOptions Toptionsfrm::Options() const
{
    AlarmOptions options;
    options.hours = HrValue();
    options.minutes = MinValue();
    options.alarmType = m_alarmType->currentIndex();
    // The startup value is set only when the autostart folder was found at construction.
    if (m_startupKnown)
        options.startup = m_chkStartup->isChecked();
    options.closeToTray = m_chkCloseToTray->isChecked();
    options.startupKor = m_chkKOR->isChecked();
    options.autoRefresh = m_chkAutoRefresh->isChecked();
    options.refreshPause = m_edPause->value();
    options.notifyChanges = m_chkNotifyChanges->isChecked();
    return options;
}

bool Toptionsfrm::eventFilter(QObject* watched, QEvent* event)
{
    // Events on the home-page label are handled first. Hovering underlines it by changing a copy
    // of its font.
    if (watched == m_label7) {
        QFont font = m_label7->font();
        switch (event->type()) {
        case QEvent::Enter:
            font.setUnderline(true);
            m_label7->setFont(font);
            break;
        case QEvent::Leave:
            font.setUnderline(false);
            m_label7->setFont(font);
            break;
        case QEvent::MouseButtonRelease: {
            // The address comes from a settings file: only a web page is opened, never a program.
            const QUrl url(m_label7->text());
            // Any other scheme, or an unparsable text, opens nothing. The click is consumed either
            // way.
            if (url.scheme() == u"https" || url.scheme() == u"http")
                QDesktopServices::openUrl(url);
            return true;
        }
        default:
            break;
        }
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys without printable text pass through, such as arrows, Tab and Backspace. A printable
        // text is dropped unless it is a single digit: "5" passes, while "a" or "-" return true
        // here.
        const bool typed = !text.isEmpty() && text.at(0).isPrint();
        if (typed && !(text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9'))
            return true; // dropped
    }
    return QDialog::eventFilter(watched, event);
}
