// The site's official time: the time line of the time page, set as the computer's local time.
// The line is read with a fixed format of its own; no process-wide date or time format is touched.

#include "sitetime.h"

#include "modulemessages.h"
#include "modulestate.h"
#include "operation.h"
#include "readers.h"
#include "readertools.h"
#include "services.h"
#include "siteconfig.h"

#include <array>

namespace {

bool isMonthLetter(char c)
{
    return (c >= 'a' && c <= 'z') || c == '\xE4';
}

void reportLoadError()
{
    ModuleErrorDialog(QStringLiteral("Beim Laden der eBay-Seite zur Zeit-Aktualisierung ist ein Fehler aufgetreten."));
}

void setClock(const QDateTime& moment)
{
    QString reason;
    if (HostServices::ClockSetter().SetLocalTime(moment, &reason))
        ModuleInfoDialog(QStringLiteral("Die Systemzeit wurde erfolgreich abgeglichen."));
    else
        ModuleErrorDialog(QStringLiteral("Die Systemzeit konnte nicht geändert werden. Dies tritt z.B. auf, wenn der "
                                         "aktuelle Benutzer nicht die erforderlichen Rechte dazu besitzt."));
}

} // namespace

std::optional<std::string> FindTimeLine(const THyperParse& tokens)
{
    const TokenList t(tokens);
    for (int k = 1; k < t.Count(); ++k) {
        if (!t.IsText(k) || !LabelIs(t.Text(k), "berlin, wien, bern"))
            continue;
        int j = k - 1;
        while (j > 10 && !(t.IsText(j) && !IsBlankText(t.Text(j))))
            --j;
        if (j == 10)
            continue; // nothing before the caption but the page head: look for a later one
        // Near the page's start any token with a text counts.
        while (j >= 0 && IsBlankText(t.Text(j)))
            --j;
        if (j < 0)
            continue;
        return std::string(t.Text(j));
    }
    return std::nullopt;
}

std::optional<QDateTime> TimeFromLine(const std::string& line)
{
    std::string s = LowerCase(line);
    // Without the weekday.
    if (const std::size_t comma = s.find(','); comma != std::string::npos)
        s.erase(0, comma + 1);

    std::size_t b = 0;
    while (b < s.size() && !isMonthLetter(s[b]))
        ++b;
    std::size_t e = b;
    while (e < s.size() && isMonthLetter(s[e]))
        ++e;
    const std::string word = s.substr(b, e - b);
    if (!word.empty()) {
        if (e >= s.size() || s[e] != '.')
            s.insert(e, 1, '.');
        static constexpr std::array<std::string_view, 12> months = {"jan", "feb", "m\xE4r", "apr", "mai", "jun",
                                                                    "jul", "aug", "sep",    "okt", "nov", "dez"};
        int month = 1; // a word that is none of them reads as January
        for (std::size_t i = 0; i < months.size(); ++i)
            if (word == months[i])
                month = static_cast<int>(i) + 1;
        const char number[] = {static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10), '\0'};
        s = ReplaceAllIgnoreCase(s, word, number);
    }
    return ParseDottedDateTime(KeepChars(s, CharSets::DateTimeChars));
}

void SyncSiteTime(PageOperation& op)
{
    bool arrived = false;
    try {
        arrived = op.Fetch(Site().cgi + "/aw-cgi/eBayISAPI.dll?TimeShow");
    } catch (const EInetError&) {
    }
    if (!arrived) {
        // A refused authentication is a failed load as well: the clock stays as it is.
        reportLoadError();
        Module().running = false;
        return;
    }
    const TAdvHttp& http = op.Http();
    if (http.StatusCode() == 404) {
        op.View().SetStatus(QString::fromLatin1(http.HeaderLine(0)));
        ModuleErrorBox(QStringLiteral("Die eBay-Seite zur Zeit-Aktualisierung konnte nicht gefunden werden!"));
        Module().running = false;
        return;
    }

    THyperParse parser;
    try {
        op.Cut(parser, http.Text());
    } catch (const std::exception&) {
    }
    const std::optional<std::string> line = FindTimeLine(parser);
    Module().running = false;
    if (!line)
        return; // no time on the page: nothing changes, nothing to say

    try {
        const std::optional<QDateTime> moment = TimeFromLine(*line);
        if (!moment) {
            ModuleErrorDialog(QStringLiteral("Bei der Aktualisierung der Systemzeit ist ein Fehler aufgetreten."));
            return;
        }
        setClock(*moment);
    } catch (const std::exception&) {
        ModuleErrorDialog(QStringLiteral("Bei der Aktualisierung der Systemzeit ist ein Fehler aufgetreten."));
    }
}
