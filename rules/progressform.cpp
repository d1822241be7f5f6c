#include "progressform.h"

#include "messagebox.h"
#include "modulestate.h"
#include "services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// How often a reader's steps let events run.
constexpr qint64 PumpIntervalMs = 20;
constexpr int StepsPerClockLook = 1024;

// The stand-in without a window system: it keeps the counters and lets events run.
class SilentProgress final : public IProgressView
{
public:
    TAdvHttp& Http() override { return m_http; }
    void SetStatus(const QString&) override {}
    void SetTitle(const QString&) override {}
    void SetMaximum(int maximum) override { m_maximum = maximum; }
    void SetPosition(int position) override { m_position = position; }
    int Position() const override { return m_position; }
    int Maximum() const override { return m_maximum; }
    void Step() override
    {
        if (++m_position % StepsPerClockLook == 0 && m_sincePump.isValid() &&
            m_sincePump.elapsed() >= PumpIntervalMs)
            Pump();
        else if (!m_sincePump.isValid())
            m_sincePump.start();
    }
    void ShowWindow() override {}
    void CloseWindow() override {}
    void Pump() override
    {
        QCoreApplication::processEvents();
        m_sincePump.start();
    }
    void Release() override { delete this; }

private:
    TAdvHttp m_http;
    QElapsedTimer m_sincePump;
    int m_maximum = 100;
    int m_position = 0;
};

bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// How long the kept window stays in sight after an operation, waiting for the next one.
constexpr int HideDelayMs = 150;
// The bar follows the work at most this often.
constexpr int BarIntervalMs = 40;

// The window kept between operations. It is the module's code: it goes when the module is unloaded
// (the update centre replaces the file), while the application still runs.
QPointer<TForm1> g_kept;

struct KeptWindowReaper
{
    ~KeptWindowReaper()
    {
        if (g_kept && QCoreApplication::instance())
            delete g_kept.data();
    }
};
KeptWindowReaper g_windowReaper;

} // namespace

IProgressView* CreateProgressWindow()
{
    // Without widgets there is nothing to show; in the host's background work nothing may show.
    if (!haveWidgets() || HostServices::InstalledQuietSink())
        return new SilentProgress();
    if (g_kept && !g_kept->InUse()) {
        g_kept->Restart();
        return g_kept.data();
    }
    // Operations do not overlap; should one start inside another, it gets a window of its own.
    auto* form = new TForm1();
    if (!g_kept)
        g_kept = form;
    return form;
}

IMessageSink& DefaultModuleSink()
{
    static MessageBoxSink boxes;
    static StderrMessageSink plain;
    if (haveWidgets())
        return boxes;
    return plain;
}

TForm1::TForm1()
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Suche läuft..."));
    setFixedSize(328, 146);

    m_http = new TAdvHttp(this);
    m_http->setObjectName(QStringLiteral("AdvHttp"));

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(8, 8, 312, 20);

    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setGeometry(8, 40, 312, 20);
    Progress->setRange(0, 100);
    Progress->setValue(0);

    CancelBtn = new QPushButton(QStringLiteral("&Abbrechen"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(124, 96, 80, 26);
    connect(CancelBtn, &QPushButton::clicked, this, [] { CancelCurrentOperation(); });

    m_statusTimer = new QTimer(this);
    m_statusTimer->setSingleShot(true);
    connect(m_statusTimer, &QTimer::timeout, this, &TForm1::showStatus);

    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(HideDelayMs);
    connect(m_hideTimer, &QTimer::timeout, this, &TForm1::hideIfIdle);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TForm1::Restart()
{
    m_hideTimer->stop();
    m_inUse = true;
    setWindowTitle(QStringLiteral("Suche läuft..."));
    m_status.clear();
    m_statusClock.invalidate();
    showStatus();
    m_maximum = 100;
    m_position = 0;
    m_barClock.invalidate();
    m_sincePump.invalidate();
    syncBar();
}

void TForm1::hideIfIdle()
{
    if (!m_inUse)
        hide();
}

TForm1::~TForm1() = default;

void TForm1::SetStatus(const QString& text)
{
    // The fetcher reports several steps per page within a millisecond; the label shows the latest
    // at most every BarIntervalMs, and the last one of a burst a moment later.
    m_status = text;
    if (!m_statusClock.isValid() || m_statusClock.elapsed() >= BarIntervalMs) {
        showStatus();
        return;
    }
    if (!m_statusTimer->isActive())
        m_statusTimer->start(BarIntervalMs - static_cast<int>(m_statusClock.elapsed()));
}

void TForm1::showStatus()
{
    m_statusTimer->stop();
    m_statusClock.start();
    if (lblStatus->text() != m_status)
        lblStatus->setText(m_status);
}

void TForm1::SetTitle(const QString& title)
{
    setWindowTitle(title);
}

void TForm1::SetMaximum(int maximum)
{
    m_maximum = maximum;
    syncBar();
}

void TForm1::SetPosition(int position)
{
    m_position = position;
    syncBar();
}

void TForm1::syncBar()
{
    // A bar painted more often than the eye follows costs more than the page it shows: the bar
    // repaints itself at once on every change.
    if (m_barClock.isValid() && m_barClock.elapsed() < BarIntervalMs)
        return;
    m_barClock.start();
    Progress->setMaximum(m_maximum > 0 ? m_maximum : 1);
    Progress->setValue(std::min(m_position, Progress->maximum()));
}

void TForm1::ShowWindow()
{
    showMinimized();
}

void TForm1::CloseWindow()
{
    close();
}

void TForm1::Step()
{
    if (!m_sincePump.isValid())
        m_sincePump.start();
    if (++m_position % StepsPerClockLook == 0 && m_sincePump.elapsed() >= PumpIntervalMs)
        Pump();
}

void TForm1::Pump()
{
    syncBar();
    QCoreApplication::processEvents();
    m_sincePump.start();
}

void TForm1::Release()
{
    m_http->OnError = nullptr;
    m_http->OnStatus = nullptr;
    m_http->OnRedirect = nullptr;
    m_http->OnRequestComplete = nullptr;
    m_inUse = false;
    if (this == g_kept.data()) {
        m_hideTimer->start();
        return;
    }
    hide();
    deleteLater();
}

void TForm1::reject()
{
    CancelCurrentOperation();
}
