/*
 * Turns the bytes of a first-version watch list into article values and writes them into the
 * article table. ReadWatchList decodes the bytes and splits them into INI sections with parseIni.
 * It maps each section's keys onto an ArticleValues through the helpers text and number.
 * StoreWatchList then walks that list in order: it asks the table whether each number is stored
 * already, stores the article as watched or in its own section, and drives the progress panel
 * through an optional RunSteps.
 */
#include "watchlist.h"

#include "articletable.h"
#include "cp1252.h"
#include "referencedata.h"
#include "runprogress.h"

#include <QStringDecoder>
#include <optional>

namespace {

// Longest text kept from any value or article number; longer ones are cut to their first 255
// characters.
constexpr qsizetype MaxText = 255;

// One INI section: its name as first written, and its keys in file order, each key at most once.
struct Section
{
    QString name;
    QList<std::pair<QString, QString>> keys;

    // The value of a key, or nothing when the section does not have it.
    const QString* Find(QLatin1String key) const
    {
        // A linear search without regard to case, so "price" finds a key written "Price".
        for (const auto& [name, value] : keys) {
            if (name.compare(key, Qt::CaseInsensitive) == 0)
                return &value;
        }
        return nullptr;
    }
};

QString decode(const QByteArray& bytes)
{
    // Stateless: the whole buffer is decoded in one call, and any invalid UTF-8 sequence anywhere
    // sets hasError.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // A single bad sequence makes the whole text be read again as Windows-1252; the two encodings
    // are never mixed within one file.
    if (utf8.hasError())
        text = FromWin1252(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    // A leading U+FEFF is not removed by trimming and would hide the "[" of the first line, so it
    // is dropped here.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QList<Section> parseIni(const QString& text)
{
    QList<Section> sections;
    Section* current = nullptr;
    // Splits on line feeds only; the trim below takes a carriage return off each line, so Windows
    // line ends read the same.
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        // Blank lines, and lines whose first non-blank character is ";", are skipped.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // A header without "]" takes the rest of the line as its name: "[123" names the
            // section "123".
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            const QString name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed().toString();
            current = nullptr;
            // A repeated header reopens the earlier section: its keys add to it, and it keeps its
            // first spelling and its place in file order.
            for (Section& s : sections) {
                if (s.name.compare(name, Qt::CaseInsensitive) == 0)
                    current = &s;
            }
            if (!current) {
                // current points into the list; it is reset at every header, so an append never
                // leaves an older pointer in use.
                sections.append(Section{name, {}});
                current = &sections.last();
            }
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines before the first header, and lines with no "=", are dropped.
        if (!current || equals < 0)
            continue;
        // Only the first "=" splits: "Text=a=b" gives key "Text" and value "a=b".
        const QString key = line.left(equals).trimmed().toString();
        QString value = line.mid(equals + 1).trimmed().toString();
        // Quoted values lose their quotes, as the first version's INI reader took them.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // A repeated key in a section, even in another case, is ignored, so the first value stays.
        bool known = false;
        for (const auto& pair : std::as_const(current->keys))
            known = known || pair.first.compare(key, Qt::CaseInsensitive) == 0;
        if (!known)
            current->keys.append({key, value});
    }
    return sections;
}

// A missing key gives a null string; a present value is cut to MaxText characters.
QString text(const Section& s, const char* key)
{
    const QString* value = s.Find(QLatin1String(key));
    return value ? value->left(MaxText) : QString();
}

// Empty when the key is missing or its value is not a whole number: "12" gives 12, while "12a" or
// an empty value gives nothing.
std::optional<qint64> number(const Section& s, const char* key)
{
    const QString* value = s.Find(QLatin1String(key));
    if (!value)
        return std::nullopt;
    bool ok = false;
    const qint64 n = value->toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

WatchList ReadWatchList(const QByteArray& bytes, const ReferenceData& reference)
{
    WatchList list;
    for (const Section& s : parseIni(decode(bytes))) {
        // An exact, case-sensitive match: a section written "[main]" is read as an article.
        if (s.name == QLatin1String("Main"))
            continue;
        ArticleValues v;
        v.id = s.name.left(MaxText);
        const std::optional<qint64> image = number(s, "Image");
        // Any non-zero number counts as an image; a missing or non-numeric value counts as none.
        v.image = image && *image != 0;
        v.title = text(s, "Text");
        // No shortcut is no currency "Alle Währungen": an article is priced in some currency, the
        // euro unless the file says otherwise.
        const QString shortcut = text(s, "Currency");
        // A blank shortcut takes the fixed row "4" without asking reference; any other shortcut,
        // known or not, goes through CurrencyRowForShortcut.
        v.currency = shortcut.trimmed().isEmpty() ? QStringLiteral("4") : reference.CurrencyRowForShortcut(shortcut);
        v.curprice = text(s, "Price");
        v.buynowprice = text(s, "BuyNow");
        const std::optional<qint64> bids = number(s, "Bids");
        // Missing or non-numeric bids are stored as "0".
        v.curbids = QString::number(bids.value_or(0));
        v.endtime = text(s, "EndDate");
        v.starttime = text(s, "StartDate");
        v.amount = text(s, "Amount");
        v.seller = text(s, "Seller");
        v.highestbidder = text(s, "HighestBidder");
        v.startprice = text(s, "StartPrice");
        list.articles.append(v);
    }
    return list;
}

WatchListImportResult StoreWatchList(const WatchList& list, ArticleTable& articles, IRunProgress* progress)
{
    WatchListImportResult result;
    // Without a progress there are no steps, so the import cannot be stopped and shown stays
    // false.
    std::optional<RunSteps> steps;
    if (progress) {
        steps.emplace(*progress,
                      RunSteps::Texts{QStringLiteral("Importiere Artikel %1 von %2"),
                                      QStringLiteral("Import nach diesem Artikel abbrechen")},
                      static_cast<int>(list.articles.size()), RunSteps::Pace::Paced);
    }
    int n = 0;
    for (const ArticleValues& v : list.articles) {
        ++n;
        // Begin(n) returning false means the stop panel asked to stop. Article n and all after it
        // are skipped; only those already stored are counted.
        if (steps && !steps->Begin(n)) {
            result.stopped = true;
            break;
        }
        // Watching an article that is stored already leaves it in its section.
        bool stored = false;
        bool ok = false;
        // Only a positive whole number is looked up; any other id is stored as a new watched
        // article.
        const qint64 id = v.id.toLongLong(&ok);
        if (ok && id > 0) {
            stored = articles.Article(id).has_value();
            // An empty lookup together with a non-empty LastError is a failed lookup rather than
            // an unknown article. It ends the import before anything of this article is written.
            if (!stored && !articles.LastError().isEmpty()) {
                result.error = articles.LastError();
                return result;
            }
        }
        if (!articles.StoreArticle(v, stored ? ReservedSection::Keep : ReservedSection::Watched, true)) {
            result.error = articles.LastError();
            return result;
        }
        // Counts only articles that StoreArticle accepted, so after a failure it tells how many
        // were written before it.
        ++result.imported;
        if (steps)
            steps->Done(n);
    }
    // A failure says so in its box instead of a closing text.
    result.shown = steps && steps->Shown();
    return result;
}
