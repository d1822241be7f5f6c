/*
 * Runs the page import for a browser tab. Execute asks the page for its markup and text, which
 * arrive asynchronously, checks the text against the article-page pattern and then calls
 * importPage. importPage reads the article through the module, shows TImportfrm modally, stores
 * the accepted values and emits ArticleImported.
 */
#include "pageimportcommand.h"

#include "articlestore.h"
#include "browserpage.h"
#include "importfrm.h"
#include "services.h"

#include <QPointer>
#include <QVariant>

TPageImportCommand::TPageImportCommand(Services services, QWidget* dialogParent)
    : QObject(dialogParent), m_services(std::move(services)), m_dialogParent(dialogParent)
{
}

void TPageImportCommand::Execute(BrowserPage* page)
{
    if (!page)
        return;
    const QString pattern = m_services.articlePagePattern();
    // The script answers later, so the guard keeps the callback from using a command that has been
    // destroyed in the meantime.
    QPointer<TPageImportCommand> self(this);
    page->RunScript(QStringLiteral("[document.documentElement.innerHTML, document.documentElement.innerText]"),
                    [self, pattern](const QVariant& result) {
                        const QVariantList parts = result.toList();
                        if (!self || parts.size() != 2)
                            return;
                        if (!IsArticlePageText(pattern, parts.at(1).toString()))
                            return;
                        self->importPage(parts.at(0).toString());
                    });
}

void TPageImportCommand::importPage(const QString& html)
{
    const std::optional<ArticleValues> read = ReadArticleFromPage(m_services.module, m_services.reference, html);
    if (!read)
        return;
    ArticleStore& store = m_services.store;
    // The dialog lives on the stack for the length of exec, which is why the chooser lambda can
    // take it by reference as the parent of the section tree.
    TImportfrm dialog(m_dialogParent);
    dialog.SetSectionServices(
        [this, &dialog](int& section, bool& watched) { return m_services.chooseSection(section, watched, &dialog); },
        m_services.sectionPath);
    dialog.Fill(*read, m_services.reference, store.Categories());
    emit DialogOpened(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ArticleValues values = dialog.Values(*read, m_services.reference);
    if (!StoreImportedArticle(store.Articles(), values, dialog.TargetSection(), dialog.TargetWatched()))
        ShowError(store.Articles().LastError());
    else if (const std::optional<StoredArticle> row = store.Articles().Article(values.id.toLongLong()))
        emit ArticleImported(row->id, row->watched);
    // This runs after any accepted dialog, whether the store succeeded or failed.
    if (m_services.stored)
        m_services.stored();
}
