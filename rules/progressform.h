#pragma once

#include "progress.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The progress window of a page operation: "Suche läuft...", a status label, a progress bar and
// the Cancel button. It owns the operation's page fetcher.
//
// One window is kept and serves operation after operation (a refresh run calls the module once per
// article): making, showing, painting and destroying a window each time cost more than reading the
// page. Each operation starts it as new (title, empty status, empty bar); it goes out of sight a
// moment after an operation ends, unless the next one has begun by then, so a run shows one window
// instead of a flicker of them.
class TForm1 final : public QDialog, public IProgressView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm1)

public:
    TForm1();
    ~TForm1() override;

    TAdvHttp& Http() override { return *m_http; }
    void SetStatus(const QString& text) override;
    void SetTitle(const QString& title) override;
    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    int Position() const override { return m_position; }
    int Maximum() const override { return m_maximum; }
    // Lets events run every few milliseconds of reading, so Cancel and repaints stay live on pages
    // that take long to read.
    void Step() override;
    void ShowWindow() override;
    void CloseWindow() override;
    void Pump() override;
    void Release() override;

    // Makes the window ready for the next operation, as a new one would be.
    void Restart();
    bool InUse() const { return m_inUse; }

protected:
    void reject() override; // Escape works like the Cancel button

private:
    void syncBar();
    void hideIfIdle();
    void showStatus();

    QLabel* lblStatus = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* CancelBtn = nullptr;
    TAdvHttp* m_http = nullptr;
    int m_maximum = 100;
    int m_position = 0;
    bool m_inUse = true;
    QTimer* m_hideTimer = nullptr;
    QElapsedTimer m_barClock; // when the bar was last brought up to date
    QString m_status;         // the latest status text
    QElapsedTimer m_statusClock;
    QTimer* m_statusTimer = nullptr;
    QElapsedTimer m_sincePump;
};
