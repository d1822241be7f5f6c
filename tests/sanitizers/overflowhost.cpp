// The host of the sanitizer probe: loads overflow_probe.so from the folder it is given through the
// module holder (absolute path, the export looked up right before the call), as the programs load
// rules.so, and lets it fill a 16-byte buffer allocated here. Only a sanitizer's report may end this
// with a code other than 0.

#include "testplugin.h"

#include <QString>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: overflow_host MODULE_DIR\n", stderr);
        return 0;
    }
    TTestPlugIn module(QString::fromLocal8Bit(argv[1]), QStringLiteral("overflow_probe.so"));
    const auto fill = module.Resolve<void(char*, int)>("FillPastTheEnd");
    if (!fill) {
        std::fprintf(stderr, "%s\n", module.LastError().toLocal8Bit().constData());
        return 0;
    }
    constexpr int Size = 16;
    const auto buffer = std::make_unique<char[]>(Size);
    fill(buffer.get(), Size);
    std::fputs("the module wrote past the buffer and no sanitizer reported it\n", stderr);
    return 0;
}
