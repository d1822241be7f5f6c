#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QUrl>

// Finds the addresses an article page refers to and writes the page again with them changed: the
// pictures to the names of their local copies, every other address made absolute (so that a link
// of the kept page leads to the site, never to a file beside it). The page is read as bytes: tags
// and attribute names are ASCII in every encoding a page of the site uses. Nothing but the values of
// the attributes found changes.
class PageRewriter final
{
public:
    enum class Kind
    {
        Picture, // shown by the page (img, input, background) or one of the module's picture links
        Link,    // an address of another kind: links, forms, scripts, frames
    };

    struct Reference
    {
        qsizetype offset = 0; // of the attribute's value in the page, quotes included
        qsizetype length = 0;
        Kind kind = Kind::Link;
        QUrl url; // resolved against the page's address
    };

    // `linkedPictures`: addresses the page links to that are pictures of the article (resolved).
    PageRewriter(QByteArray page, const QUrl& address, const QSet<QUrl>& linkedPictures = {});

    const QList<Reference>& References() const { return m_references; }
    // The distinct picture addresses a client can fetch (http and https), in page order.
    QList<QUrl> Pictures() const;

    // The page with the pictures of `local` (address -> local file name) replaced by their names and
    // every other address made absolute. Values that are not addresses (data:, javascript:, "#...")
    // stay as they are.
    QByteArray Rewrite(const QHash<QUrl, QString>& local) const;

    // An attribute's address as a browser reads it: character references decoded, blanks around it
    // dropped, resolved against `base`. Invalid when the text is no address to fetch or rewrite.
    static QUrl Resolve(const QByteArray& value, const QUrl& base);

private:
    void scan();
    void attribute(const QByteArray& tag, const QByteArray& name, qsizetype offset, qsizetype length,
                   const QByteArray& value);

    QByteArray m_page;
    QUrl m_address;
    QSet<QUrl> m_linked;
    QList<Reference> m_references;
};
