#pragma once

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ArticleTable;
class CategoryTable;
class ReferenceData;
struct StoredArticle;

// One field the export offers: a column of Articles, or a derived field (its key between asterisks)
// that turns a number into a text.
struct TExportColumn
{
    QString ColID;   // the Articles field name, or "*typeid*", "*category1*", ...
    QString ColName; // shown in the field list and written into the header line
    bool CalcField;  // a derived field
    bool CheckComma; // the value is written between double quotes
};

// The offered fields in their order: the order of the dialog's list and of the columns in the file.
const QList<TExportColumn>& ColMemData();

// The writer of the CSV file: UTF-8 text, fields separated by ";", lines by CR LF, no line break
// after the last line. Output is buffered; a failed write is remembered, so the run can stop and
// say so instead of reporting success.
class TCSVExporter final
{
public:
    TCSVExporter() = default;
    ~TCSVExporter();
    TCSVExporter(const TCSVExporter&) = delete;
    TCSVExporter& operator=(const TCSVExporter&) = delete;

    // Opens the file for writing, after asking whether an existing file may be overwritten. False
    // when the user declines or the file cannot be created (the error was shown).
    bool OpenTarget(const QString& fileName);
    // Writes the text, without its last character when that is the separator.
    void WriteHeader(const QString& text);
    // Starts a record: a line break.
    void BeginRecord();
    // Writes a value, between double quotes when `quoted`, then the separator unless it is the last
    // field. A double quote inside a quoted value is doubled, so a spreadsheet reads the value back as
    // written; a bare value that holds the separator, a quote or a line break is quoted as well.
    void WriteField(const QString& value, bool last, bool quoted);
    // Writes what is buffered and closes the file.
    void Finish();

    bool IsOpen() const { return m_file.isOpen(); }
    // Whether a write to the file failed since it was opened.
    bool WriteFailed() const { return m_writeFailed; }

private:
    void flush();

    QFile m_file;
    QByteArray m_buffer;
    char m_separator = ';';
    bool m_writeFailed = false;
};

// Turns stored articles into the chosen fields of the file and runs an export. No widget: the export
// dialog hands it the fields chosen and shows its progress.
class ArticleExport final
{
public:
    struct Lookups
    {
        ReferenceData* reference = nullptr;
        CategoryTable* categories = nullptr;
        // The path of a section number text ("Haus > Licht"), without a warning.
        std::function<QString(const QString&)> sectionPath;
    };

    // Reports the number of rows to write, then each row written; return false to stop the run.
    struct Progress
    {
        std::function<void(int maximum)> started;
        std::function<bool(int written)> advanced;
    };

    // `chosen`: the names (ColName) of the chosen fields, in list order.
    ArticleExport(const QStringList& chosen, Lookups lookups);

    bool HasFields() const { return !m_chosen.isEmpty(); }
    void WriteHeader(TCSVExporter& writer) const;
    void WriteRow(TCSVExporter& writer, const StoredArticle& article);
    // The value of one field of an article, as it goes into the file.
    QString FieldText(const StoredArticle& article, const TExportColumn& column);

    // The run after the file was opened: the header, the rows (every stored article, or the stored
    // articles of the `marked` numbers in their order), closing the file, and the closing message
    // with the number of rows written. Without a chosen field the file stays empty and the message
    // says so. The number of rows written, or nullopt after a failure (the error was shown).
    std::optional<int> Run(ArticleTable& articles, TCSVExporter& writer, const std::optional<QList<qint64>>& marked,
                           const Progress& progress);

    // Writes every stored article, in the order the store returns them. The number of rows
    // written, or nullopt after a store or write failure (the error was shown; lines written so far
    // stay in the file).
    std::optional<int> ExportAll(ArticleTable& articles, TCSVExporter& writer, const Progress& progress);
    // Writes the stored articles of these numbers, in this order; a number no longer stored is left out.
    std::optional<int> ExportArticles(ArticleTable& articles, const QList<qint64>& ids, TCSVExporter& writer,
                                      const Progress& progress);

private:
    QString categoryPath(const std::optional<qint64>& category);
    QString fieldText(const StoredArticle& article, int key);

    QList<const TExportColumn*> m_chosen;
    QList<int> m_keys; // the field of each chosen column
    Lookups m_lookups;
    // Paths looked up once per run: a catalogue or section tree does not change while it runs.
    QHash<qint64, QString> m_categoryPaths;
    QHash<int, QString> m_sectionPaths;
    bool m_categoryWarned = false;
};
