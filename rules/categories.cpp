// The category catalogue: the overview page of the first main category with the links to the
// others, each main category page's nested lists read into category lines, and the self-contained
// update that writes categories.ini and one file per main category under Cat/.

#include "categorytree.h"

#include "cp1252.h"
#include "inifile.h"
#include "modulemessages.h"
#include "modulestate.h"
#include "operation.h"
#include "readers.h"
#include "readertools.h"
#include "siteconfig.h"

#include <QDir>
#include <algorithm>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

namespace {

// The deepest indent of a line in a category file.
constexpr int MaxCategoryFileIndent = 16;

bool isListTag(const TokenList& t, int j, std::string_view name)
{
    // Names of the list tags are compared as the tokenizer stores them (upper case).
    return t.IsTag(j) && t.Name(j) == name;
}

bool isNonBlankText(const TokenList& t, int j)
{
    return t.IsText(j) && !IsBlankText(t.Text(j));
}

bool isSplitMark(const TokenList& t, int j)
{
    return t.IsTag(j) && EqualsIgnoreCase(t.Text(j), "!--L--");
}

// A category's text at j; a name split by the "!--L--" comment is joined again and j moves onto
// its second part.
std::string categoryText(const TokenList& t, int& j)
{
    std::string text(t.Text(j));
    if (isSplitMark(t, j + 1)) {
        text += t.Text(j + 2);
        j += 2;
    }
    return text;
}

// The token after the introductory sentence (found by `matches`), or the token count.
template <typename Matches> int afterIntro(const TokenList& t, Matches matches)
{
    int j = 0;
    while (j < t.Count() && !(t.IsText(j) && matches(t.Text(j))))
        ++j;
    return j < t.Count() ? j + 1 : t.Count();
}

int firstListTag(const TokenList& t, int j)
{
    while (j < t.Count() && !isListTag(t, j, "UL") && !isListTag(t, j, "/UL"))
        ++j;
    return j;
}

bool endOfList(const TokenList& t, int j)
{
    return EqualsIgnoreCase(t.Text(j), "/table");
}

void setParent(std::vector<std::string>& parents, int level, const std::string& number)
{
    if (level < 0)
        return;
    if (parents.size() <= static_cast<std::size_t>(level))
        parents.resize(static_cast<std::size_t>(level) + 1);
    parents[static_cast<std::size_t>(level)] = number;
}

QString programFile(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(ModuleDir() + name));
}

// The status label shows the answer's first header line before a page's "not found" message.
void reportMissingCategoryPage(PageOperation& op)
{
    op.View().SetStatus(QString::fromLatin1(op.Http().HeaderLine(0)));
    ModuleErrorBox(QStringLiteral("Die Ebay-Suchseite zum Aktualsieren der Kategorien konnte nicht gefunden werden!"));
    Module().running = false;
    Module().waiting = false;
}

// categories.ini: one key per main category (its link text) with its number; the previous file is
// kept as categories.old. The links found become the update's URL list.
void writeCategoriesIni(const TokenList& t, IProgressView& view, std::vector<std::string>& urls)
{
    view.SetMaximum(30);
    const QString path = programFile("categories.ini");
    if (QFile::exists(path)) {
        const QString old = programFile("categories.old");
        QFile::remove(old);
        QFile::copy(path, old);
    }
    IniFile ini(path);
    const QString section = QStringLiteral("Categories");
    ini.EraseSection(section);
    for (int j = 0; j < t.Count(); ++j) {
        view.Step();
        if (!t.TagIs(j, "a"))
            continue;
        for (int k = 0; k < t.ParamCount(j); ++k) {
            const std::string_view link = t.Param(j, k).pvalue;
            if (!StartsWithIgnoreCase(link, "/pool"))
                continue;
            urls.push_back(Site().pool + std::string(link));
            const QString key = FromWin1252(t.Text(j + 1));
            if (!key.isEmpty())
                ini.Write(section, key, FromWin1252(CategoryFromLink(link)));
            break;
        }
    }
}

// Cat/<number>.cat of the page at `url`. When the directory cannot be made the update ends; a page
// whose address gives no safe file name is skipped, so that no page writes outside Cat/.
void writeCategoryFile(const THyperParse& tokens, IProgressView& view, const std::string& url)
{
    view.Step();
    view.SetTitle(QStringLiteral("Lese Kategorie %1 von %2").arg(view.Position()).arg(view.Maximum()));
    const QString dir = programFile("Cat");
    if (!QDir().mkpath(dir)) {
        ModuleErrorBox(QStringLiteral("Das Verzeichnis \"") + dir +
                       QStringLiteral("\" konnte nicht erstellt werden. Die Aktualisierung wird abgebrochen."));
        Module().running = false;
        return;
    }
    std::string name;
    if (!CategoryFileName(url, name))
        return;
    QFile file(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".cat"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray::fromStdString(CategoryFileText(tokens)));
}

// Runs events until the page has arrived and was handled. The completion handler clears the
// waiting flag; a request that ended without it (a refused authentication) ends the wait too.
void waitForPage(PageOperation& op)
{
    const TAdvHttp& http = op.Http();
    while (Module().waiting && !http.Done()) {
        op.View().Pump();
        if (!Module().waiting || http.Done())
            break;
        QEventLoop pause;
        QTimer::singleShot(5, &pause, &QEventLoop::quit);
        pause.exec();
    }
}

// The completion handler of the update's requests.
void categoryPageArrived(PageOperation& op)
{
    ModuleState& m = Module();
    TAdvHttp& http = op.Http();
    IProgressView& view = op.View();
    if (http.StatusCode() == 404) {
        reportMissingCategoryPage(op);
        return;
    }

    // The bar counts pages here, not tokens.
    const int maximum = view.Maximum();
    const int position = view.Position();
    THyperParse parser;
    try {
        op.Cut(parser, http.Text());
    } catch (const std::exception&) {
    }
    view.SetMaximum(maximum);
    view.SetPosition(position);
    const TokenList t(parser);

    if (m.firstPage) {
        writeCategoriesIni(t, view, m.categoryUrls);
        view.SetMaximum(static_cast<int>(m.categoryUrls.size()));
        view.SetPosition(0);
        if (m.categoryUrls.empty()) {
            ModuleErrorBox(QStringLiteral("Die Seite zum Aktualsieren der Kategorien konnte nicht gefunden "
                                          "werden!\r\nBitte führe eine Aktualisierung der Konfigurationsdatei durch!"));
            m.running = false;
            m.waiting = false;
            return;
        }
        m.firstPage = false;
    }
    writeCategoryFile(parser, view, http.URL());
    m.waiting = false;
}

// One asynchronous request of the update, waited for.
void requestCategoryPage(PageOperation& op, const std::string& url)
{
    ModuleState& m = Module();
    TAdvHttp& http = op.Http();
    http.ClearText();
    http.SetURL(url);
    m.waiting = true;
    http.StartAsync();
    waitForPage(op);
    if (m.waiting) {
        // Ended without the handler: the site refused the authentication (any other failure and
        // Cancel have cleared the flags already).
        m.waiting = false;
        if (m.running && http.ErrorCode() == InetError::OperationCancelled)
            ModuleErrorBox(http.ErrorText());
        m.running = false;
    }
}

} // namespace

std::string CategoryOverviewURL()
{
    return Site().listings + "/category-overview-number_W0QQfromZR0";
}

std::string CategoryLine(std::string_view text, int level, const std::vector<std::string>& parents,
                         std::vector<std::string>& lines)
{
    const std::size_t at = PosIgnoreCase("(#", text);
    if (at == 0)
        return {};
    std::size_t k = at - 1 + 2;
    while (k < text.size() && (text[k] == ' ' || text[k] == '\xA0'))
        ++k;
    const std::size_t close = text.find(')', k);
    const std::string number = TrimBlanks(text.substr(k, close == std::string_view::npos ? close : close - k));

    std::string_view name = text.substr(0, at - 1);
    if (!name.empty() && (name.back() == ' ' || name.back() == '\xA0'))
        name.remove_suffix(1);

    std::string parent = "0";
    if (level >= 0 && static_cast<std::size_t>(level) < parents.size())
        parent = parents[static_cast<std::size_t>(level)];
    lines.push_back(number + "=" + std::string(name) + ";" + parent);
    return number;
}

void ReadCategoryTree(const THyperParse& tokens, std::vector<std::string>& lines, IProgressView* view)
{
    const TokenList t(tokens);
    const int count = t.Count();
    int j = afterIntro(t, [](std::string_view text) { return PosIgnoreCase(SiteText::Intro, text) > 0; });
    while (j < count && !isNonBlankText(t, j))
        ++j;
    if (j >= count)
        return; // no introductory sentence, or nothing after it

    int level = -1;
    std::vector<std::string> parents;
    std::string current = CategoryLine(categoryText(t, j), level, parents, lines);

    for (j = firstListTag(t, j); j < count && !endOfList(t, j);) {
        if (view)
            view->Step();
        if (isListTag(t, j, "UL")) {
            ++level;
            // A sub-list directly inside a sub-list takes its parent from the category before both;
            // the level skipped over takes that parent too, for a category read on it after the
            // inner list has closed.
            if (isListTag(t, j + 1, "UL")) {
                if (!current.empty())
                    setParent(parents, level, current);
            } else {
                while (j < count && !isNonBlankText(t, j))
                    ++j;
                if (j >= count)
                    break;
                if (!current.empty())
                    setParent(parents, level, current);
                current = CategoryLine(categoryText(t, j), level, parents, lines);
            }
        } else if (isListTag(t, j, "/UL")) {
            --level;
            if (level < 0)
                current.clear();
            const bool closing = isListTag(t, j + 1, "/UL") || isListTag(t, j + 1, "/TD") ||
                                 isListTag(t, j + 1, "/FONT") || isListTag(t, j + 2, "/TD") ||
                                 isListTag(t, j + 2, "/FONT");
            if (!closing) {
                while (j < count && !isNonBlankText(t, j))
                    ++j;
                if (j >= count)
                    break;
                current = CategoryLine(categoryText(t, j), level, parents, lines);
            }
        } else if (isNonBlankText(t, j)) {
            current = CategoryLine(categoryText(t, j), level, parents, lines);
            // Each category text is followed by three tokens that carry nothing.
            j += 3;
            continue;
        }
        ++j;
    }
}

void MainCategoryLinks(const THyperParse& tokens, std::vector<std::string>& urls)
{
    const TokenList t(tokens);
    const std::string& domain = Site().listingsDomain;
    bool found = false;
    for (int j = 0; j < t.Count(); ++j) {
        if (!t.TagIs(j, "a") || t.ParamCount(j) < 1)
            continue;
        const std::string_view link = t.Param(j, 0).pvalue;
        if (PosIgnoreCase(domain, link) > 0) {
            urls.emplace_back(link);
            found = true;
        }
    }
    // The overview page is the first main category's page; its lines come from the page at hand.
    if (found)
        urls.insert(urls.begin(), CategoryOverviewURL());
}

std::string CategoryFileText(const THyperParse& tokens)
{
    const TokenList t(tokens);
    const int count = t.Count();
    std::string out;
    int j = firstListTag(t, afterIntro(t, [](std::string_view text) { return LabelIs(text, SiteText::Intro); }));
    int depth = -1;
    while (j < count && !endOfList(t, j)) {
        if (isListTag(t, j, "UL")) {
            ++depth;
        } else if (isListTag(t, j, "/UL")) {
            --depth;
        } else if (isNonBlankText(t, j)) {
            // The site's catalogue is a few levels deep; a deeper indent would only let a page of
            // nested lists grow the file far beyond its own size.
            out.append(static_cast<std::size_t>(std::clamp(depth, 0, MaxCategoryFileIndent)), ' ');
            out += categoryText(t, j);
            out += "\r\n";
            j += 3;
            continue;
        }
        ++j;
    }
    return out;
}

bool CategoryFileName(std::string_view url, std::string& name)
{
    name = CategoryFromLink(url);
    for (char c : name)
        if (c < '0' || c > '9')
            return false;
    return true;
}

void ReadFirstCategoryPage(PageOperation& op, std::vector<std::string>& urls, std::vector<std::string>& lines)
{
    urls.clear();
    try {
        op.Fetch(CategoryOverviewURL());
    } catch (const EInetError&) {
        Module().running = false;
        return; // the fetcher's error event has said why
    }
    if (op.Http().StatusCode() == 404) {
        reportMissingCategoryPage(op);
        return;
    }
    THyperParse parser;
    op.Cut(parser, op.Http().Text());
    MainCategoryLinks(parser, urls);
    if (!urls.empty())
        ReadCategoryTree(parser, lines, &op.View());
    else
        ModuleErrorBox(QStringLiteral("Fehler beim Lesen der Hauptkategorien! Bitte führe ein Aktualisierung der "
                                      "Konfigurationsdatei durch. Wenn es noch keine Aktualisierung gibt, "
                                      "benachrichtige bitte den Autor."));
    Module().running = false;
}

void ReadCategoryPage(PageOperation& op, std::vector<std::string>& lines, const std::string& url)
{
    try {
        op.Fetch(url);
    } catch (const EInetError&) {
        Module().running = false;
        return;
    }
    if (op.Http().StatusCode() == 404) {
        reportMissingCategoryPage(op);
        return;
    }
    THyperParse parser;
    op.Cut(parser, op.Http().Text());
    ReadCategoryTree(parser, lines, &op.View());
    Module().running = false;
}

void RunCategoryUpdate(PageOperation& op)
{
    ModuleState& m = Module();
    op.View().SetTitle(QStringLiteral("Lade Hauptkategorien..."));
    m.firstPage = true;
    m.categoryUrls.clear();
    m.running = true;
    op.Http().OnRequestComplete = [&op] {
        categoryPageArrived(op);
    };

    requestCategoryPage(op, CategoryOverviewURL());
    // The first URL is the overview's own main category, read with the overview page.
    for (std::size_t k = 1; k < m.categoryUrls.size() && m.running; ++k)
        requestCategoryPage(op, m.categoryUrls[k]);

    op.Http().OnRequestComplete = nullptr;
    m.running = false;
}
