/*
 * A top-level help window whose text browser loads pages from the help folder under the program
 * directory. ShowTopic maps a topic to one .htm file there, or shows a not-found note.
 */
#include "helpwindow.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QVBoxLayout>

THelpfrm::THelpfrm(const QString& programDir, QWidget* parent)
    : QDialog(parent, Qt::Window), m_helpDir(QDir(programDir).filePath(QStringLiteral("help")))
{
    setObjectName(QStringLiteral("THelpfrm"));
    setWindowTitle(QStringLiteral("Vindaro-Hilfe"));
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setOpenExternalLinks(true);
    // Relative links inside a page resolve against the help folder.
    m_browser->setSearchPaths({m_helpDir});
    layout->addWidget(m_browser);
}

bool THelpfrm::ShowTopic(const QString& topic)
{
    // Topics are plain names; nothing from outside may lead the window out of the help folder.
    QString name = QFileInfo(topic).fileName();
    // Only the last path part of the topic is kept: "../intro" looks for intro.htm, and "a/" gives
    // an empty name that counts as missing.
    const QString file = QDir(m_helpDir).filePath(name + QStringLiteral(".htm"));
    if (name.isEmpty() || !QFileInfo::exists(file)) {
        // The name is HTML-escaped, so a topic holding markup is shown as text.
        m_browser->setHtml(QStringLiteral("<h2>Hilfe</h2><p>Die Hilfeseite „%1“ wurde nicht gefunden.</p>")
                               .arg(name.toHtmlEscaped()));
        return false;
    }
    m_browser->setSource(QUrl::fromLocalFile(file));
    return true;
}

QString THelpfrm::CurrentTopicFile() const
{
    return m_browser->source().toLocalFile();
}
