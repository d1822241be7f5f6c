#pragma once

#include "articletable.h"
#include "categorytable.h"
#include "sectiontable.h"
#include "storedatabase.h"

// The article database with its three tables, as the main window owns it: one connection, opened
// once at start and kept until the program ends.
class ArticleStore final
{
public:
    ArticleStore() = default;
    ArticleStore(const ArticleStore&) = delete;
    ArticleStore& operator=(const ArticleStore&) = delete;

    StoreDatabase::OpenResult Open(const QString& programDir) { return m_db.Open(programDir); }
    QString LastError() const { return m_db.LastError(); }

    StoreDatabase& Database() { return m_db; }
    ArticleTable& Articles() { return m_articles; }
    SectionTable& Sections() { return m_sections; }
    CategoryTable& Categories() { return m_categories; }

private:
    StoreDatabase m_db;
    ArticleTable m_articles{m_db};
    SectionTable m_sections{m_db};
    CategoryTable m_categories{m_db};
};
