// libFuzzer target: the update information page, which arrives over plain http. Any bytes are read
// as a page, and the updater's steps on what it read are taken the way TModuleUpdater takes them
// (redirection address, version comparison, the file name shown, the signature check). Then values
// cut from the input go through the simulator's layout of that page and must come back exactly.

#include "cp1252.h"
#include "moduleupdater.h"
#include "pages.h"

#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

void check(bool condition, const char* what, const QString& value = QString())
{
    if (condition)
        return;
    std::fprintf(stderr, "updateinfo: %s [%s]\n", what, value.toUtf8().constData());
    __builtin_trap();
}

const QUrl InfoUrl(QStringLiteral("http://127.0.0.1:8080/update/rules.html"));

// What the updater may show as the name of the file: a plain name or nothing.
void checkPlainName(const QString& given)
{
    const QString name = PlainClientFileName(given);
    if (name.isEmpty())
        return;
    check(name != QLatin1String(".") && name != QLatin1String(".."), "dot name", name);
    check(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')), "directory part", name);
    check(given.contains(name), "name not from the page", name);
    for (const QChar c : name)
        check(c.category() != QChar::Other_Control, "control character", name);
}

// The updater's steps on a page it read (moduleupdater.cpp: infoArrived, download).
void takeUpdaterSteps(const UpdateInfo& info, const QByteArray& page)
{
    const QString* values[] = {&info.product, &info.version,       &info.clientSideName,
                               &info.download, &info.redirection, &info.runParameters,
                               &info.author,  &info.email,        &info.signature};
    for (const QString* value : values)
        check(*value == value->trimmed(), "value not trimmed", *value);

    if (!info.redirection.isEmpty()) {
        const QUrl next = InfoUrl.resolved(QUrl(info.redirection));
        (void)next.host();
        (void)next.port();
        return;
    }
    const std::optional<int> order = CompareVersions(info.version, QStringLiteral("105"));
    const std::optional<int> reverse = CompareVersions(QStringLiteral("105"), info.version);
    check(order.has_value() == reverse.has_value() && (!order || *order == -*reverse), "version order",
          info.version);
    const QUrl source = InfoUrl.resolved(QUrl(info.download));
    checkPlainName(info.clientSideName);
    checkPlainName(source.fileName());
    // No page can carry a valid signature of itself under the simulator's demo key.
    check(!VerifyModuleSignature(QStringLiteral("Bze8D9LzX9W+WAtiPZA/01ZE498Ic18UoTRQjRboYZM="), info.version,
                                 page, info.signature),
          "signature accepted", info.signature);
}

// The simulator's update page with the given version and signature bytes (Windows-1252).
QByteArray simulatorPage(std::string_view version, std::string_view signature)
{
    static const sitesim::Catalogue catalogue(1, 1, 1100000000);
    static const sitesim::Pages pages(catalogue, "http://127.0.0.1:8080");
    const std::string page = pages.updateInfo(version, signature);
    return QByteArray(page.data(), static_cast<qsizetype>(page.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray page(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    takeUpdaterSteps(ParseUpdateInfo(page), page);

    // The round trip: the first line is the version, the second the signature, as the simulator
    // writes them (escaped, in a Windows-1252 page); the reader gives them back decoded and trimmed.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t firstEnd = std::min(bytes.find('\n'), bytes.size());
    const std::string_view version = bytes.substr(0, firstEnd);
    std::string_view signature = firstEnd < bytes.size() ? bytes.substr(firstEnd + 1) : std::string_view();
    signature = signature.substr(0, signature.find('\n'));
    if (version.size() > 4096 || signature.size() > 4096)
        return 0;
    const QByteArray written = simulatorPage(version, signature);
    const UpdateInfo info = ParseUpdateInfo(written);
    check(info.version == FromWin1252(version).trimmed(), "version round trip", info.version);
    check(info.signature == FromWin1252(signature).trimmed(), "signature round trip", info.signature);
    check(info.product == QLatin1String("Vindaro") && info.clientSideName == QLatin1String("rules.so") &&
              info.download == QLatin1String("http://127.0.0.1:8080/download/rules.so") && info.redirection.isEmpty(),
          "fixed values of the simulator's page", info.download);
    takeUpdaterSteps(info, written);
    return 0;
}
