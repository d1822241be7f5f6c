/*
 * Writes stored articles as semicolon-separated UTF-8 text. TCSVExporter collects the header and
 * records in a memory buffer and writes it to the file at a record start once it reaches
 * FlushSize. It notes a failed write instead of stopping, and Finish writes the rest and closes
 * the file; the destructor calls Finish as well. ArticleExport resolves the chosen column names to
 * field keys once. Run then writes the header and one record per article, taken either from the
 * whole table or from a list of ids, reports progress, and shows one closing message. Category and
 * section paths are looked up once per value and cached for the run.
 */
#include "csvexporter.h"

#include "articlecells.h"
#include "articletable.h"
#include "categorytable.h"
#include "referencedata.h"
#include "services.h"
#include "storeformats.h"

#include <QFileInfo>

namespace {

// The file is written in pieces of this size.
constexpr qsizetype FlushSize = 1 << 20;

// Caption of the message boxes shown by the export.
const QString CaptionExport = QStringLiteral("Export");

// The fields of an article, by ColID.
enum Key
{
    // Each value stands for one field of StoredArticle. ArticleExport keeps these values as ints
    // in m_keys and casts them back in fieldText.
    KeyId,
    KeyCurPrice,
    KeyCurBids,
    KeyTitle,
    KeySubtitle,
    KeyTypeId,
    KeyTypeName,
    KeyWatched,
    KeyImage,
    KeyEndTime,
    KeyHighestBidder,
    KeyCategory1,
    KeyCategory2,
    KeyCategory1Path,
    KeyCategory2Path,
    KeyAmount,
    KeyNote,
    KeyPrivate,
    KeyRegion,
    KeyRegionName,
    KeyBuyNowPrice,
    KeyStartTime,
    KeyStartPrice,
    KeySeller,
    KeyCurrencyId,
    KeyCurrencyShortcut,
    KeyAllCurrent,
    KeySektion,
    KeySektionPath,
};

// Pairs the column as the dialog lists it with the field it reads.
struct ColumnDefinition
{
    TExportColumn column;
    Key key;
};

// The list is a function-local static built on first use. ColMemData copies it in the same order,
// and ArticleExport keeps pointers into ColMemData's list, which also lives until the program
// ends.
const QList<ColumnDefinition>& definitions()
{
    // Stored columns set the third flag false and derived ones true. The last argument becomes the
    // column's CheckComma, which WriteRow passes as "always quote". Derived columns wrap the id of
    // the field they are computed from in asterisks.
    auto stored = [](const char* id, const char* name, Key key, bool quoted = false) {
        return ColumnDefinition{{QString::fromLatin1(id), QString::fromUtf8(name), false, quoted}, key};
    };
    auto derived = [](const char* id, const char* name, Key key, bool quoted) {
        return ColumnDefinition{{QString::fromLatin1(id), QString::fromUtf8(name), true, quoted}, key};
    };
    static const QList<ColumnDefinition> list{
        stored("id", "Artikelnummer", KeyId),
        stored("curprice", "Preis", KeyCurPrice),
        stored("curbids", "akt. Gebote", KeyCurBids),
        stored("title", "Titel", KeyTitle, true),
        stored("subtitle", "Untertitel", KeySubtitle, true),
        stored("typeid", "Artikeltyp (ID)", KeyTypeId),
        derived("*typeid*", "Artikeltyp (Bezeichnung)", KeyTypeName, false),
        stored("watched", "Boebachtet (wahr/falsch)", KeyWatched),
        stored("image", "Bild (wahr/falsch)", KeyImage),
        stored("endtime", "Endzeit", KeyEndTime),
        stored("highestbidder", "Höchstbietender", KeyHighestBidder),
        stored("category1", "Kategorie 1 (ID)", KeyCategory1),
        stored("category2", "Kategorie 2 (ID)", KeyCategory2),
        derived("*category1*", "Kategorie 1 (Pfad)", KeyCategory1Path, true),
        derived("*category2*", "Kategorie 2 (Pfad)", KeyCategory2Path, true),
        stored("amount", "Menge", KeyAmount),
        stored("snote", "Notiz", KeyNote, true),
        stored("private", "Privatauktion (wahr/falsch)", KeyPrivate),
        stored("region", "Region (ID)", KeyRegion),
        derived("*region*", "Region (Name)", KeyRegionName, true),
        stored("buynowprice", "Sofort-Kaufen Preis", KeyBuyNowPrice),
        stored("starttime", "Startzeit", KeyStartTime),
        stored("startprice", "Startpreis", KeyStartPrice),
        stored("seller", "Verkäufer", KeySeller),
        stored("currencyid", "Währung (ID)", KeyCurrencyId),
        derived("*currencyid*", "Währung (Kürzel)", KeyCurrencyShortcut, false),
        stored("allcurrent", "vollständig (wahr/falsch)", KeyAllCurrent),
        stored("sektion", "Sektion (ID)", KeySektion),
        derived("*sektion*", "Sektion (Name)", KeySektionPath, true),
    };
    return list;
}

// A linear search by ColID. An id with no definition falls back to KeyId, so that column prints
// the article number.
Key keyOf(const TExportColumn& column)
{
    for (const ColumnDefinition& d : definitions())
        if (d.column.ColID == column.ColID)
            return d.key;
    return KeyId;
}

QString flagText(bool value)
{
    return value ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
}

// A missing value gives empty text, not "0".
template <typename N> QString numberText(const std::optional<N>& n)
{
    return n ? QString::number(*n) : QString();
}

QString amountText(const std::optional<qint64>& n)
{
    return n ? Amount::Text(*n) : QString();
}

// Short date and long time; the date alone at midnight, as a date-time field writes itself as text.
QString dateTimeText(const QString& storage)
{
    QString text = StorageTime::ToUserText(storage);
    // At midnight the user text carries a time after its last blank, and cutting there keeps the
    // date alone. The check blank > 0 skips text with no blank, where lastIndexOf gives -1.
    if (storage.endsWith(QLatin1String(" 00:00:00"))) {
        const qsizetype blank = text.lastIndexOf(u' ');
        if (blank > 0)
            text.truncate(blank);
    }
    return text;
}

QString typeName(const std::optional<int>& type)
{
    // A missing type counts as 0 and, like any code outside 1 to 4, gives empty text.
    switch (type.value_or(0)) {
    case 1:
        return QStringLiteral("Auktion");
    case 2:
        return QStringLiteral("Sofort-Kaufen");
    case 3:
        return QStringLiteral("Beides");
    case 4:
        return QStringLiteral("Powerauktion");
    default:
        return {};
    }
}

} // namespace

const QList<TExportColumn>& ColMemData()
{
    static const QList<TExportColumn> columns = [] {
        QList<TExportColumn> list;
        for (const ColumnDefinition& d : definitions())
            list.append(d.column);
        return list;
    }();
    return columns;
}

// ---------------------------------------------------------------------------------------------
// TCSVExporter

TCSVExporter::~TCSVExporter()
{
    // Data still buffered reaches the file even when the caller never calls Finish. Calling Finish
    // a second time writes nothing more, because the buffer is empty and the file is already
    // closed.
    Finish();
}

bool TCSVExporter::OpenTarget(const QString& fileName)
{
    // The user is asked before an existing file is replaced. Any answer but Yes returns false and
    // leaves the file as it was.
    if (QFileInfo::exists(fileName)) {
        const MessageAnswer answer = ShowMessage(
            MessageIcon::Question, CaptionExport,
            QStringLiteral("Die Datei \"%1\" existiert bereits. Überschreiben?").arg(fileName), MessageButtons::YesNo);
        if (answer != MessageAnswer::Yes)
            return false;
    }
    m_file.setFileName(fileName);
    // The failure flag and the buffer are reset so that nothing carries over from an earlier
    // target.
    m_writeFailed = false;
    m_buffer.clear();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ShowMessage(MessageIcon::Error, QStringLiteral("Fehler"),
                    QStringLiteral("Beim Schreiben der Datei ist ein Fehler aufgetreten."));
        return false;
    }
    // The buffer reserves 4096 bytes beyond FlushSize because flushing happens only at a record
    // start once the limit is reached, so one record can run past it.
    m_separator = ';';
    m_buffer.reserve(FlushSize + 4096);
    return true;
}

void TCSVExporter::WriteHeader(const QString& text)
{
    QString header = text;
    // ArticleExport::WriteHeader ends every name with ';'. For example, "Preis;Titel;" is written
    // as "Preis;Titel".
    if (header.endsWith(QLatin1Char(m_separator)))
        header.chop(1);
    m_buffer += header.toUtf8();
}

void TCSVExporter::BeginRecord()
{
    // The line break is written before each record, so the file does not end with a break.
    // Flushing here cuts the file only between records.
    m_buffer += "\r\n";
    if (m_buffer.size() >= FlushSize)
        flush();
}

void TCSVExporter::WriteField(const QString& value, bool last, bool quoted)
{
    // A field is quoted when its column asks for it or when it holds the separator, a quote or a
    // line break. Inner quotes are doubled, so a"b becomes "a""b".
    const bool needsQuotes = quoted || value.contains(QLatin1Char(m_separator)) || value.contains(u'"') ||
                             value.contains(u'\n') || value.contains(u'\r');
    if (needsQuotes) {
        m_buffer += '"';
        QString inner = value;
        m_buffer += inner.replace(u'"', QLatin1String("\"\"")).toUtf8();
        m_buffer += '"';
    } else {
        m_buffer += value.toUtf8();
    }
    if (!last)
        m_buffer += m_separator;
}

void TCSVExporter::flush()
{
    if (!m_file.isOpen() || m_buffer.isEmpty())
        return;
    // After the first short write, later buffers are thrown away unwritten. The buffer is still
    // cleared so that memory does not grow.
    if (!m_writeFailed && m_file.write(m_buffer) != m_buffer.size())
        m_writeFailed = true;
    m_buffer.clear();
}

void TCSVExporter::Finish()
{
    flush();
    // A failing QFile::flush also counts as a write failure, which Run checks after Finish.
    if (m_file.isOpen()) {
        if (!m_file.flush())
            m_writeFailed = true;
        m_file.close();
    }
}

// ---------------------------------------------------------------------------------------------
// ArticleExport

ArticleExport::ArticleExport(const QStringList& chosen, Lookups lookups) : m_lookups(std::move(lookups))
{
    const QList<TExportColumn>& columns = ColMemData();
    // Columns follow the order of the chosen names and are matched by ColName, the display name,
    // not by ColID. Each match keeps a pointer into the static list from ColMemData.
    for (const QString& name : chosen) {
        // An entry without a definition is left out.
        for (const TExportColumn& column : columns) {
            if (column.ColName == name) {
                m_chosen.append(&column);
                // The key is resolved once here, so writing a row needs no search.
                m_keys.append(keyOf(column));
                break;
            }
        }
    }
}

void ArticleExport::WriteHeader(TCSVExporter& writer) const
{
    QString header;
    for (const TExportColumn* column : m_chosen)
        header += column->ColName + u';';
    writer.WriteHeader(header);
}

void ArticleExport::WriteRow(TCSVExporter& writer, const StoredArticle& article)
{
    writer.BeginRecord();
    for (qsizetype i = 0; i < m_chosen.size(); ++i) {
        // The last field of a record gets no trailing separator.
        writer.WriteField(fieldText(article, m_keys[i]), i == m_chosen.size() - 1, m_chosen[i]->CheckComma);
    }
}

QString ArticleExport::categoryPath(const std::optional<qint64>& category)
{
    // With no category, or no category table, the id is written as a number, or as empty text when
    // it is missing.
    if (!category || !m_lookups.categories)
        return numberText(category);
    if (const auto found = m_categoryPaths.constFind(*category); found != m_categoryPaths.cend())
        return *found;
    // One warning per run: a box for every row would stall an export of thousands of rows.
    bool unknown = false;
    // CategoryPath is asked to warn only until the first unknown id is met. Its result, unknown or
    // not, is cached, so the same id is never looked up twice.
    const QString path = CategoryPath(*m_lookups.categories, QString::number(*category), !m_categoryWarned, &unknown);
    if (unknown)
        m_categoryWarned = true;
    m_categoryPaths.insert(*category, path);
    return path;
}

// Unlike WriteRow, this entry point searches for the column's key on every call.
QString ArticleExport::FieldText(const StoredArticle& article, const TExportColumn& column)
{
    return fieldText(article, keyOf(column));
}

QString ArticleExport::fieldText(const StoredArticle& a, int key)
{
    switch (static_cast<Key>(key)) {
    case KeyId:
        return QString::number(a.id);
    case KeyCurPrice:
        return amountText(a.curprice);
    case KeyCurBids:
        return numberText(a.curbids);
    case KeyTitle:
        return a.title;
    case KeySubtitle:
        return a.subtitle;
    case KeyTypeId:
        return numberText(a.typeId);
    case KeyTypeName:
        return typeName(a.typeId);
    case KeyWatched:
        return flagText(a.watched);
    case KeyImage:
        return flagText(a.image);
    case KeyEndTime:
        return dateTimeText(a.endtime);
    case KeyHighestBidder:
        return a.highestbidder;
    case KeyCategory1:
        return numberText(a.category1);
    case KeyCategory2:
        return numberText(a.category2);
    case KeyCategory1Path:
        return categoryPath(a.category1);
    case KeyCategory2Path:
        return categoryPath(a.category2);
    case KeyAmount:
        return numberText(a.amount);
    case KeyNote:
        return a.snote;
    case KeyPrivate:
        return flagText(a.isPrivate);
    case KeyRegion:
        return numberText(a.region);
    case KeyRegionName:
        return m_lookups.reference ? m_lookups.reference->RegionName(numberText(a.region)) : QString();
    case KeyBuyNowPrice:
        return amountText(a.buynowprice);
    case KeyStartTime:
        return dateTimeText(a.starttime);
    case KeyStartPrice:
        return amountText(a.startprice);
    case KeySeller:
        return a.seller;
    case KeyCurrencyId:
        return numberText(a.currencyId);
    case KeyCurrencyShortcut:
        return m_lookups.reference ? ArticleCells::CurrencyText(*m_lookups.reference, a.currencyId) : QString();
    case KeyAllCurrent:
        return flagText(a.allcurrent);
    case KeySektion:
        return numberText(a.sektion);
    case KeySektionPath: {
        // A missing section uses 0 as its cache key, so every article without a section shares one
        // cached path, built from empty text.
        const int section = a.sektion.value_or(0);
        if (const auto found = m_sectionPaths.constFind(section); found != m_sectionPaths.cend())
            return *found;
        const QString path =
            m_lookups.sectionPath ? m_lookups.sectionPath(numberText(a.sektion)) : numberText(a.sektion);
        m_sectionPaths.insert(section, path);
        return path;
    }
    }
    return {};
}

std::optional<int> ArticleExport::Run(ArticleTable& articles, TCSVExporter& writer,
                                      const std::optional<QList<qint64>>& marked, const Progress& progress)
{
    // With no fields the opened file is closed empty, and 0 is returned, not nullopt, after a note
    // to the user.
    if (!HasFields()) {
        writer.Finish();
        ShowMessage(MessageIcon::Information, CaptionExport,
                    QStringLiteral("Keine Felder gewählt. Bitte wähle die Felder, die exportiert werden sollen."));
        return 0;
    }
    WriteHeader(writer);
    // With a list of ids only those articles are written; without one, every row of the table is.
    const std::optional<int> written =
        marked ? ExportArticles(articles, *marked, writer, progress) : ExportAll(articles, writer, progress);
    writer.Finish();
    // A failed read has already shown its own error, so nothing more is shown here.
    if (!written)
        return std::nullopt;
    // This check comes after Finish because the final flush may be the write that fails.
    if (writer.WriteFailed()) {
        ShowError(QStringLiteral("Beim Schreiben der Datei ist ein Fehler aufgetreten."));
        return std::nullopt;
    }
    ShowMessage(MessageIcon::Information, CaptionExport,
                QStringLiteral("Insgesamt %1 Artikel exportiert.").arg(*written));
    return written;
}

std::optional<int> ArticleExport::ExportAll(ArticleTable& articles, TCSVExporter& writer, const Progress& progress)
{
    const ArticleQuery query = ArticleQuery::AllArticles();
    const std::optional<qint64> total = articles.CountRows(query);
    if (!total) {
        ShowError(articles.LastError());
        return std::nullopt;
    }
    if (progress.started)
        progress.started(static_cast<int>(*total));
    int written = 0;
    const bool ok = articles.ForEachRow(query, [&](const StoredArticle& article) {
        WriteRow(writer, article);
        ++written;
        // Returning false asks ForEachRow to stop once a write has failed or once
        // progress.advanced declines to go on.
        return !writer.WriteFailed() && (!progress.advanced || progress.advanced(written));
    });
    if (!ok) {
        ShowError(articles.LastError());
        return std::nullopt;
    }
    return written;
}

std::optional<int> ArticleExport::ExportArticles(ArticleTable& articles, const QList<qint64>& ids, TCSVExporter& writer,
                                                 const Progress& progress)
{
    if (progress.started)
        progress.started(static_cast<int>(ids.size()));
    int written = 0;
    for (const qint64 id : ids) {
        const std::optional<StoredArticle> article = articles.Article(id);
        if (!article) {
            // When Article gives nullopt with an empty error, the row no longer exists: it is
            // skipped and not counted. A real error ends the export.
            if (!articles.LastError().isEmpty()) {
                ShowError(articles.LastError());
                return std::nullopt;
            }
            continue;
        }
        WriteRow(writer, *article);
        ++written;
        // A failed write or a declined progress step ends the loop, but the count so far is still
        // returned. Run then reports either the write failure or that partial count.
        if (writer.WriteFailed() || (progress.advanced && !progress.advanced(written)))
            break;
    }
    return written;
}
