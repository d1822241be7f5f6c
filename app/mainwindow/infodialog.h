#pragma once

#include <QDialog>

class QStackedWidget;
class QTextBrowser;
class QToolButton;

// The information window "Info...": program and module versions, the legal notice, and the shipped
// page Html/intro.html.
class TInfofrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TInfofrm)

public:
    TInfofrm(const QString& programDir, const QString& moduleVersion, QWidget* parent = nullptr);

    static constexpr const char* ProgramVersion = "2.06";
    void ShowInformationPage();

private:
    QString m_programDir;
    QStackedWidget* m_pages = nullptr;
    QTextBrowser* m_intro = nullptr;
    QToolButton* CopyChkBtn = nullptr;
    QToolButton* InfoChkBtn = nullptr;
};
