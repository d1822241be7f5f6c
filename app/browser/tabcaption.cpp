#include "tabcaption.h"

#include <QRegularExpression>

QString InitialTabCaption(const QString& address)
{
    const QString http = QStringLiteral("http://");
    if (address.startsWith(http))
        return address.mid(http.size(), 15);
    return address.left(15);
}

namespace {

// The 15 characters after the pattern's match at the start of the title, or a null string.
QString afterPattern(const QString& title, const QString& pattern)
{
    if (pattern.isEmpty())
        return {};
    const QRegularExpression re(pattern.toLower());
    if (!re.isValid())
        return {};
    const QRegularExpressionMatch m = re.match(title.toLower());
    if (!m.hasMatch())
        return {};
    return title.mid(m.capturedEnd(), 15) + QStringLiteral("...");
}

} // namespace

QString BrowserTabCaption(const QString& title, const QString& articlePattern, const QString& sitePattern)
{
    if (title.size() <= 18)
        return title;
    QString caption = afterPattern(title, articlePattern);
    if (caption.isNull())
        caption = afterPattern(title, sitePattern);
    if (caption.isNull())
        caption = title.left(15) + QStringLiteral("...");
    return caption;
}

QString ArticleNumberFromAddress(const QString& address, const QString& articleTemplate)
{
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const int marker = articleTemplate.indexOf(QStringLiteral("%s"));
    const QString prefix = marker >= 0 ? articleTemplate.left(marker) : QString();
    QString digits;
    if (!prefix.isEmpty() && address.startsWith(prefix, Qt::CaseInsensitive)) {
        for (QChar c : address.mid(prefix.size()))
            if (isDigit(c))
                digits += c;
        return digits;
    }
    // The template's prefix carries escaped characters that the address after the redirect no
    // longer has: the number is the run of digits after the last "item=".
    const int item = address.lastIndexOf(QStringLiteral("item="), -1, Qt::CaseInsensitive);
    if (item < 0)
        return {};
    for (QChar c : address.mid(item + 5)) {
        if (!isDigit(c))
            break;
        digits += c;
    }
    return digits;
}
