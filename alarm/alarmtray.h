#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QSystemTrayIcon;
class QTimer;

// How Klaxira makes itself seen outside its window: the icon in the notification area with its menu
// and hint, the icon's blinking at an alarm, and, where the desktop has no notification area, a
// desktop notification in place of the blinking.
class TAlarmTray final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAlarmTray)

public:
    // Sends a desktop notification without waiting; false when none could be sent.
    using Notifier = std::function<bool(const QString& summary, const QString& body)>;

    // `useTray` false: no icon, alarms go out as notifications. `notify` null: the session's
    // notification service. `menu` (the caller's, it outlives the tray) is the icon's context menu.
    TAlarmTray(bool useTray, Notifier notify, QMenu* menu, QObject* parent = nullptr);
    ~TAlarmTray() override;

    // Whether an icon is shown in the notification area.
    bool HasIcon() const { return m_icon != nullptr; }
    // The program's own picture, unlit.
    QIcon Picture() const { return m_pictures[0]; }

    // The icon's hint (the window's caption).
    void SetHint(const QString& hint);
    QString Hint() const { return m_hint; }

    // An alarm the user must not miss: the icon blinks until StopBlinking; without an icon the
    // caption and the titles (one a line) go out as a desktop notification.
    void Alert(const QString& caption, const QStringList& titles);
    void StopBlinking();
    bool Blinking() const;

signals:
    // A double click on the icon.
    void IconDoubleClicked();

private:
    void showPicture(bool lit);

    Notifier m_notify;
    QSystemTrayIcon* m_icon = nullptr;
    QTimer* m_blinkTimer = nullptr;
    bool m_lit = false;
    QIcon m_pictures[2];
    QString m_hint;
};
