#pragma once

#include "watchmonitor.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class SettingsFile;

// "Klaxira - Einstellungen...": the alarm window, the alarm type, closing to the tray, the log-in
// start and the start with Vindaro; on a tab of its own the background refresh of the watched
// articles, its pause and its notifications. It reads its values when opened and hands them over
// on OK (Options); Cancel changes nothing.
class Toptionsfrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Toptionsfrm)

public:
    // `hours` and `minutes`: the alarm window the program uses now.
    Toptionsfrm(int hours, int minutes, SettingsFile& settings, QWidget* parent = nullptr);

    // The values as the dialog shows them.
    AlarmOptions Options() const;

    int HrValue() const;
    int MinValue() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void numberFieldLeft();

    QTabWidget* m_optPages = nullptr;
    QSpinBox* m_edHour = nullptr;
    QSpinBox* m_edMinute = nullptr;
    QComboBox* m_alarmType = nullptr;
    QCheckBox* m_chkCloseToTray = nullptr;
    QCheckBox* m_chkStartup = nullptr;
    QCheckBox* m_chkKOR = nullptr;
    QCheckBox* m_chkAutoRefresh = nullptr;
    QSpinBox* m_edPause = nullptr;
    QCheckBox* m_chkNotifyChanges = nullptr;
    QLabel* m_label7 = nullptr;
    bool m_startupKnown = false;
};
