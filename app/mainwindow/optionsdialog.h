#pragma once

#include <QColor>
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QLineEdit;
class TColorButton;
class SettingsFile;
class ISecretStore;

// What the settings dialog edits.
struct OptionsValues
{
    QString username;
    QString password;
    bool saveSearch = true;
    int checkUpdateDays = 30; // index of DayBox: 0 "Nie", 1..30; -1 when the stored value is none of them
    bool closeConfirm = false;
    QColor bitTime = Qt::red;
    QColor noTime = Qt::blue;
    bool archiveAutomatic = false;
    int archiveBudgetMB = 2048;
    qint64 archiveSize = 0; // shown only: the archive's bytes when the dialog opened
};

// Reads the dialog's values from kor.ini, the secret service and the current colours.
OptionsValues ReadOptions(const SettingsFile& settings, ISecretStore& secrets, const QColor& bitTime,
                          const QColor& noTime);
// Writes what OK confirms: the keys of kor.ini, the remembered search reset when searches are
// remembered, the colours, and the password to the secret service (only when it changed). Returns
// false when the secret service did not take the password (it is then kept for this session).
bool ApplyOptions(SettingsFile& settings, ISecretStore& secrets, const OptionsValues& before,
                  const OptionsValues& after);

// The settings dialog "Optionen".
class TOptionsfrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TOptionsfrm)

public:
    explicit TOptionsfrm(QWidget* parent = nullptr);

    void SetValues(const OptionsValues& values);
    OptionsValues Values() const;

signals:
    void EditColumnsRequested();
    void HelpRequested(const QString& topic);

private:
    QCheckBox* chkSaveSearch = nullptr;
    QCheckBox* chkConfirm = nullptr;
    QComboBox* DayBox = nullptr;
    TColorButton* BitTime = nullptr;
    TColorButton* NoTime = nullptr;
    QLineEdit* eduser = nullptr;
    QLineEdit* edpass = nullptr;
    QCheckBox* chkArchiveAuto = nullptr;
    QLabel* lblArchiveSize = nullptr;
    QSpinBox* ArchiveBudget = nullptr;
    qint64 m_archiveSize = 0;
};
