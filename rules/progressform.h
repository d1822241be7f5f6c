#pragma once

#include "progress.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress window of one page operation: "Suche läuft...", a status label, a progress bar and
// the Cancel button. It owns the operation's page fetcher.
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

protected:
    void reject() override; // Escape works like the Cancel button

private:
    void syncBar();

    QLabel* lblStatus = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* CancelBtn = nullptr;
    TAdvHttp* m_http = nullptr;
    int m_maximum = 100;
    int m_position = 0;
    QElapsedTimer m_sincePump;
};
