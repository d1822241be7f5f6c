#pragma once

#include <QElapsedTimer>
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
// desktop notification in place of the blinking; where that cannot be shown either, AlertUnseen
// asks the window to show itself. A notification area that appears after the start gets the icon.
// News of changes on the watched articles goes out as a quieter notification (Tell).
class TAlarmTray final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAlarmTray)

public:
    // Sends a desktop notification without waiting; false when none could be sent.
    using Notifier = std::function<bool(const QString& summary, const QString& body)>;

    // Whether the desktop has a notification area now.
    using TrayCheck = std::function<bool()>;

    // `useTray` false: no icon for now, alarms go out as notifications; `trayAvailable` is asked
    // every few seconds and the icon comes when it says yes (null: the desktop is asked). `notify`
    // null: the session's notification service. `menu` (the caller's, it outlives the tray) is the
    // icon's context menu.
    TAlarmTray(bool useTray, Notifier notify, QMenu* menu, QObject* parent = nullptr, TrayCheck trayAvailable = {});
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

    // News the user likes to hear of without having to act (what changed on watched articles): a
    // desktop notification of normal urgency, with or without an icon. Where none can be shown the
    // caller's hint and list tell it anyway.
    void Tell(const QString& summary, const QString& body);

    // How often a missing notification area is looked for.
    static constexpr int TrayCheckMs = 5000;

signals:
    // A click on the icon (a single click, as current desktops report it, or a double click where
    // the tray reports only that): the menu's default command.
    void IconActivated();
    // An alarm that neither a blinking icon nor a notification can show.
    void AlertUnseen();

private:
    void showPicture(bool lit);
    void makeIcon();

    Notifier m_notify;
    QMenu* m_menu = nullptr;
    TrayCheck m_trayAvailable;
    QTimer* m_trayCheck = nullptr;
    QElapsedTimer m_lastClick;
    QSystemTrayIcon* m_icon = nullptr;
    QTimer* m_blinkTimer = nullptr;
    bool m_lit = false;
    QIcon m_pictures[2];
    QString m_hint;
};
