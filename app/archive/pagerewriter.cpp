/*
 * Finds the addresses in an HTML page with a byte-level scan, without building a document. The
 * constructor runs scan once, and scan hands each attribute to attribute, which keeps the
 * address-bearing ones as references with their byte range, kind and resolved URL. Pictures and
 * Rewrite both work from these same references. The page bytes are never re-encoded, so a page in
 * any one-byte code keeps its text.
 */
#include "pagerewriter.h"

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ':';
}

// Only the five markup names and numeric references from 1 to 255 are decoded, each to a single
// byte. Anything else, including a ';' more than 10 characters on, stays as written: "&#38;" gives
// "&", but "&#8364;" stays.
QByteArray decodeReferences(const QByteArray& text)
{
    if (!text.contains('&'))
        return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const qsizetype semi = text.indexOf(';', i);
        if (semi < 0 || semi - i > 10) {
            out += text[i];
            continue;
        }
        const QByteArray name = text.mid(i + 1, semi - i - 1).toLower();
        int code = -1;
        if (name == "amp")
            code = '&';
        else if (name == "quot")
            code = '"';
        else if (name == "apos")
            code = '\'';
        else if (name == "lt")
            code = '<';
        else if (name == "gt")
            code = '>';
        else if (name.startsWith("#x"))
            code = name.mid(2).toInt(nullptr, 16);
        else if (name.startsWith('#'))
            code = name.mid(1).toInt();
        if (code <= 0 || code > 255) {
            out += text[i];
            continue;
        }
        out += static_cast<char>(code);
        i = semi;
    }
    return out;
}

// Escapes what could end or break a double-quoted value, since Rewrite always writes the value in
// double quotes.
QByteArray escapeAttribute(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

bool tagIs(const QByteArray& tag, const char* lower)
{
    return tag.compare(lower, Qt::CaseInsensitive) == 0;
}

} // namespace

PageRewriter::PageRewriter(QByteArray page, const QUrl& address, const QSet<QUrl>& linkedPictures)
    : m_page(std::move(page)), m_address(address), m_linked(linkedPictures)
{
    scan();
}

QUrl PageRewriter::Resolve(const QByteArray& value, const QUrl& base)
{
    // An empty value, or one naming only a place in the same page, is no address.
    QByteArray text = decodeReferences(value).trimmed();
    if (text.isEmpty() || text.startsWith('#'))
        return QUrl();
    // Bytes above ASCII travel percent-encoded, as a browser sends them for a page in a one-byte code.
    QByteArray encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Each such byte becomes '%' and two upper-case hex digits: byte 0xE4 gives "%E4" and a
        // space gives "%20".
        if (b >= 0x80 || b < 0x20 || c == ' ')
            encoded += '%' + QByteArray::number(b, 16).toUpper().rightJustified(2, '0');
        else
            encoded += c;
    }
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::TolerantMode);
    if (!url.isValid())
        return QUrl();
    const QString scheme = url.scheme().toLower();
    // Only http and https are followed, so javascript:, mailto: and data: values are dropped. A
    // value without a scheme is relative and resolves against the page.
    if (!scheme.isEmpty() && scheme != u"http" && scheme != u"https")
        return QUrl();
    const QUrl resolved = base.resolved(url);
    const QString s = resolved.scheme().toLower();
    // The result must still be http or https with a host, which also rejects a relative value when
    // the base has none.
    return (s == u"http" || s == u"https") && !resolved.host().isEmpty() ? resolved : QUrl();
}

void PageRewriter::scan()
{
    const qsizetype n = m_page.size();
    const char* p = m_page.constData();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = m_page.indexOf('<', i);
        if (lt < 0)
            break;
        i = lt + 1;
        // A comment is skipped whole, and an unterminated one ends the scan.
        if (m_page.mid(lt, 4) == "<!--") {
            const qsizetype end = m_page.indexOf("-->", lt + 4);
            i = end < 0 ? n : end + 3;
            continue;
        }
        // A '<' not followed by a name character, as in "</p>", "<!DOCTYPE" or "a < b", starts no
        // tag worth reading.
        if (i >= n || !isNameChar(p[i]))
            continue;
        const qsizetype nameStart = i;
        while (i < n && isNameChar(p[i]))
            ++i;
        const QByteArray tag = m_page.mid(nameStart, i - nameStart);
        // Attributes up to the tag's end.
        while (i < n && p[i] != '>') {
            if (isSpace(p[i]) || p[i] == '/') {
                ++i;
                continue;
            }
            const qsizetype attrStart = i;
            while (i < n && !isSpace(p[i]) && p[i] != '=' && p[i] != '>' && p[i] != '/')
                ++i;
            const QByteArray name = m_page.mid(attrStart, i - attrStart);
            // A '=' with no name before it is stepped over.
            if (name.isEmpty()) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < n && isSpace(p[j]))
                ++j;
            // An attribute without '=' has no value, and i already stands after its name.
            if (j >= n || p[j] != '=')
                continue;
            ++j;
            while (j < n && isSpace(p[j]))
                ++j;
            if (j >= n)
                break;
            // The recorded range starts at the opening quote and ends after the closing one, so
            // Rewrite replaces the quotes too.
            qsizetype valueStart = j;
            QByteArray value;
            if (p[j] == '"' || p[j] == '\'') {
                const char quote = p[j];
                const qsizetype close = m_page.indexOf(quote, j + 1);
                // An unclosed quote takes the rest of the page as its value and ends the scan.
                const qsizetype end = close < 0 ? n : close;
                value = m_page.mid(j + 1, end - j - 1);
                i = close < 0 ? n : close + 1;
            } else {
                while (j < n && !isSpace(p[j]) && p[j] != '>')
                    ++j;
                value = m_page.mid(valueStart, j - valueStart);
                i = j;
            }
            attribute(tag, name, valueStart, i - valueStart, value);
        }
        // The text of scripts and style sheets holds no tags.
        if (tagIs(tag, "script") || tagIs(tag, "style")) {
            const QByteArray lower = QByteArray("</") + tag.toLower();
            const QByteArray upper = QByteArray("</") + tag.toUpper();
            // The scan resumes at the first closing tag written wholly in lower or wholly in upper
            // case; if there is none, the scan ends.
            const qsizetype close = m_page.indexOf(lower, i);
            const qsizetype closeUpper = m_page.indexOf(upper, i);
            qsizetype end = close < 0 ? closeUpper : (closeUpper < 0 ? close : std::min(close, closeUpper));
            i = end < 0 ? n : end;
        }
    }
}

void PageRewriter::attribute(const QByteArray& tag, const QByteArray& name, qsizetype offset, qsizetype length,
                             const QByteArray& value)
{
    const bool src = tagIs(name, "src");
    const bool href = tagIs(name, "href");
    Kind kind = Kind::Link;
    // A background attribute on any tag, and src on img, input or image, name a picture. href, any
    // other src and action name a link, and every other attribute is ignored.
    if (tagIs(name, "background") || (src && (tagIs(tag, "img") || tagIs(tag, "input") || tagIs(tag, "image"))))
        kind = Kind::Picture;
    else if (href || src || tagIs(name, "action"))
        kind = Kind::Link;
    else
        return;
    const QUrl url = Resolve(value, m_address);
    if (!url.isValid())
        return;
    // An a href to an address the module listed as one of the page's pictures is archived and
    // rewritten like a picture.
    if (kind == Kind::Link && href && tagIs(tag, "a") && m_linked.contains(url))
        kind = Kind::Picture;
    // References are appended in page order, which Rewrite relies on.
    m_references.append({offset, length, kind, url});
}

QList<QUrl> PageRewriter::Pictures() const
{
    QList<QUrl> pictures;
    QSet<QUrl> seen;
    // Each picture is listed once, in the order it first appears.
    for (const Reference& r : m_references) {
        if (r.kind == Kind::Picture && !seen.contains(r.url)) {
            seen.insert(r.url);
            pictures.append(r.url);
        }
    }
    return pictures;
}

QByteArray PageRewriter::Rewrite(const QHash<QUrl, QString>& local) const
{
    QByteArray out;
    out.reserve(m_page.size() + m_references.size() * 16);
    qsizetype at = 0;
    for (const Reference& r : m_references) {
        out.append(m_page.constData() + at, r.offset - at);
        // Only pictures that were kept get their local file name. Everything else, including a
        // picture left out, gets its absolute address, so links still work when the copy is opened
        // from the archive folder.
        const auto name = r.kind == Kind::Picture ? local.constFind(r.url) : local.constEnd();
        const QByteArray text = name != local.constEnd() ? name->toUtf8() : r.url.toEncoded();
        out += '"' + escapeAttribute(text) + '"';
        at = r.offset + r.length;
    }
    out.append(m_page.constData() + at, m_page.size() - at);
    return out;
}
