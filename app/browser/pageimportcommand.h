#pragma once

// The browser's page import (BrowserImportCmd): the article page shown in the current browser tab
// is read through the module, shown in the import dialog for checking, and stored in the section
// chosen with the section chooser it is given.

#include <QObject>
#include <QString>
#include <functional>

class ArticleStore;
class BrowserPage;
class QDialog;
class QWidget;
class ReferenceData;
class TTestPlugIn;

class TPageImportCommand final : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        TTestPlugIn& module;
        ReferenceData& reference;
        ArticleStore& store;
        // Lets the user choose the target over the section tree, the watch box preset to `watched`:
        // true with the chosen section and flag, false when cancelled. `parent` is the import dialog.
        std::function<bool(int& section, bool& watched, QWidget* parent)> chooseSection;
        // The path of a section as the section tree shows it.
        std::function<QString(int section)> sectionPath;
        // The site's address pattern of article pages (the module's address 8).
        std::function<QString()> articlePagePattern;
        // Runs after an article was stored (the count of ended incomplete articles).
        std::function<void()> stored;
    };

    TPageImportCommand(Services services, QWidget* dialogParent);

    // Asks the page for its markup and text; an article page is offered for import.
    void Execute(BrowserPage* page);

signals:
    // The import dialog is about to be shown.
    void DialogOpened(QDialog* dialog);
    // The article was stored; `watched` when it is watched now.
    void ArticleImported(qint64 id, bool watched);

private:
    void importPage(const QString& html);

    Services m_services;
    QWidget* m_dialogParent;
};
