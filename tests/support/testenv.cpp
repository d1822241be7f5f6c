#include "testenv.h"

#include "simlauncher.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// A simulator that ended badly fails the test that is running, in whichever framework runs it;
// outside any test the process aborts, so the ctest entry still fails.
void FailTheRunningTest(const std::string& reason)
{
    if (QTest::currentTestFunction()) {
        QTest::qFail(reason.c_str(), __FILE__, __LINE__);
        return;
    }
    if (::testing::UnitTest::GetInstance()->current_test_suite()) {
        ADD_FAILURE() << reason;
        return;
    }
    SimLauncher::AbortOnFailedEnd(reason);
}

} // namespace

void PrepareTestProcess()
{
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vindaro-test-home-XXXXXX"));
    const QString root = home.path();
    const QString runtime = root + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(root + QStringLiteral("/config"));
    QDir().mkpath(root + QStringLiteral("/data"));
    QDir().mkpath(root + QStringLiteral("/cache"));
    qputenv("HOME", root.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("VINDARO_DRY_CLOCK", "1");
    // One time zone for the tests and everything they start, whatever the machine's is.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SimLauncher::SetFailedEndHandler(&FailTheRunningTest);
}
