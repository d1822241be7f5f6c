// libFuzzer target: the column template cols.dat read from any file text. Whatever it holds, the
// layout has every known column exactly once; a layout written and read again is the same.

#include "columnlayout.h"
#include "fuzzhost.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzhost::InstallQuietServices();
    const QString path = fuzzhost::ScratchFile(QStringLiteral("cols.dat"), data, size);
    ColumnLayout layout = ColumnLayout::Defaults();
    layout.Load(path);
    const ColumnLayout defaults = ColumnLayout::Defaults();
    if (layout.Columns().size() != defaults.Columns().size())
        __builtin_trap();
    QSet<QString> fields;
    for (const ColumnSpec& c : layout.Columns())
        fields.insert(c.field);
    if (fields.size() != defaults.Columns().size())
        __builtin_trap();
    const QString copy = path + QStringLiteral(".again");
    if (!layout.Save(copy))
        return 0;
    ColumnLayout reread = ColumnLayout::Defaults();
    if (!reread.Load(copy) || !(reread == layout))
        __builtin_trap();
    return 0;
}
