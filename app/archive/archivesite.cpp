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
        const std::string text(page.constData(), static_cast<std::size_t>(page.size()));
        std::vector<std::string> pictures;
        read(text, pictures);
        for (const std::string& p : pictures)
            links.append(QByteArray::fromStdString(p));
        return links;
    };
    site.pictureHosts = [&module] {
        QStringList hosts;
        const auto theUrl = VINDARO_RESOLVE(module, GetTheURL);
        if (!theUrl)
            return hosts;
        // The article pages' host and the picture and thumbnail hosts.
        for (unsigned index : {14U, 15U, 16U}) {
            const QUrl url(QString::fromLatin1(theUrl(index)));
            if (url.isValid() && !url.host().isEmpty())
                hosts.append(url.host());
        }
        return hosts;
    };
    return site;
}
