/*
 * Builds the three site callbacks of an archive run from the module's exports; each callback looks
 * its export up on every call and gives an empty result when the module lacks it.
 */
#include "archivesite.h"

#include "moduleexports.h"
#include "testplugin.h"

#include <QUrl>

ArchiveRun::Site ModuleArchiveSite(TTestPlugIn& module)
{
    ArchiveRun::Site site;
    site.articleAddress = [&module](qint64 id) {
        const auto articleUrl = VINDARO_RESOLVE(module, GetArticleURL);
        if (!articleUrl)
            return QString();
        // A printf format: "%s" is the number, "%%" a percent sign of the address.
        const QString format = QString::fromLatin1(articleUrl(0));
        QString address;
        bool filled = false;
        for (qsizetype i = 0; i < format.size(); ++i) {
            if (format[i] != u'%' || i + 1 >= format.size()) {
                address += format[i];
            } else if (format[i + 1] == u's') {
                address += QString::number(id);
                filled = true;
                ++i;
            } else {
                address += format[i + 1];
                ++i;
            }
        }
        return filled ? address : QString();
    };
    site.pictureLinks = [&module](const QByteArray& page) {
        QList<QByteArray> links;
        const auto read = VINDARO_RESOLVE(module, ReadArticlePictures);
        if (!read)
            return links;
        // The page goes to the module as a std::string holding the same bytes, embedded zeros
        // included.
        const std::string text(page.constData(), static_cast<std::size_t>(page.size()));
        std::vector<std::string> pictures;
        read(text, pictures);
        for (const std::string& p : pictures)
            links.append(QByteArray::fromStdString(p));
        return links;
    };
    site.pictureHosts = [&module] {
        QStringList hosts;
        // The article pages' host and the picture and thumbnail hosts.
        QStringList addresses;
        if (const auto theUrl = VINDARO_RESOLVE(module, GetTheURL))
            addresses.append(QString::fromLatin1(theUrl(14)));
        if (const auto pictureHost = VINDARO_RESOLVE(module, GetPictureHost)) {
            // At most 16 picture hosts are asked for, and a null address ends the list earlier.
            for (unsigned index = 0; index < 16; ++index) {
                const char* address = pictureHost(index);
                if (!address)
                    break;
                addresses.append(QString::fromLatin1(address));
            }
        }
        for (const QString& address : addresses) {
            const QUrl url(address);
            // Only entries that parse as addresses with a host give a host; the run lowercases
            // them itself.
            if (url.isValid() && !url.host().isEmpty())
                hosts.append(url.host());
        }
        return hosts;
    };
    return site;
}
