/*
 * Gives the module its host addresses. Site() reads rules.ini from the module's own directory
 * once, on its first call, and keeps the result in a function-local static. ModuleDir() finds that
 * directory through dladdr. ReadSiteConfig lays the [Hosts] keys over the built-in defaults and
 * trims trailing slashes and spaces from every address key.
 */
#include "siteconfig.h"

#include "inifile.h"

#include <QString>
#include <dlfcn.h>

namespace {

std::string trimmedSlash(std::string value)
{
    while (!value.empty() && (value.back() == '/' || value.back() == ' '))
        value.pop_back();
    return value;
}

std::string moduleDirectory()
{
    Dl_info info{};
    // Asking dladdr about a function of this file names the loaded module that holds the code, not
    // the executable. When dladdr fails or the path has no '/', the directory is "./".
    if (dladdr(reinterpret_cast<void*>(&moduleDirectory), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            return path.substr(0, slash + 1);
    }
    return "./";
}

} // namespace

SiteConfig ReadSiteConfig(const std::string& iniPath)
{
    SiteConfig config;
    const IniFile ini(QString::fromStdString(iniPath));
    const QString section = QStringLiteral("Hosts");
    // A missing or blank value keeps the default. With `url` false, only surrounding spaces are
    // trimmed: ListingsDomain and AdPartner are read that way.
    auto read = [&](const char* key, std::string& target, bool url) {
        const QString value = ini.Read(section, QString::fromLatin1(key)).trimmed();
        if (!value.isEmpty())
            target = url ? trimmedSlash(value.toStdString()) : value.toStdString();
    };
    read("Main", config.main, true);
    read("Cgi", config.cgi, true);
    read("Search", config.search, true);
    read("Article", config.article, true);
    read("Listings", config.listings, true);
    read("Pool", config.pool, true);
    read("ListingsDomain", config.listingsDomain, false);
    read("Pictures", config.pictures, true);
    read("Thumbnails", config.thumbnails, true);
    read("Maker", config.maker, true);
    read("AdRedirect", config.adRedirect, true);
    read("AdPartner", config.adPartner, false);
    return config;
}

const std::string& ModuleDir()
{
    static const std::string dir = moduleDirectory();
    return dir;
}

const SiteConfig& Site()
{
    // The file is read on the first call only, so later edits to rules.ini are not seen by a
    // running process.
    static const SiteConfig config = ReadSiteConfig(ModuleDir() + "rules.ini");
    return config;
}
