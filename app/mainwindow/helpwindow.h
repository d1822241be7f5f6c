#pragma once

#include <QDialog>

class QTextBrowser;

// The help window: shows the page help/<topic>.htm of the program directory; links between the
// pages work, links to other places open outside.
class THelpfrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THelpfrm)

public:
    explicit THelpfrm(const QString& programDir, QWidget* parent = nullptr);

    // False when the topic's page is missing (the window then says so).
    bool ShowTopic(const QString& topic);
    QString CurrentTopicFile() const;

private:
    QString m_helpDir;
    QTextBrowser* m_browser = nullptr;
};
