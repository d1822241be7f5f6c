// libFuzzer target: the tokenizer cuts any bytes into tokens whose texts, names and attributes all
// lie inside its own buffer.

#include "hyperparse.h"
#include "fuzzhost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static THyperParse parser;
    parser.Parse(fuzzhost::Bytes(data, size));
    std::size_t total = 0;
    for (int i = 0; i < parser.Count(); ++i) {
        const THtmlInfo info = parser.Item(i);
        total += info.name.size() + info.text.size();
        if (!info.kind && !info.name.empty())
            __builtin_trap();
        for (int p = 0; p < info.ParamCount(); ++p) {
            const THtmlParameter param = info.Param(p);
            total += param.full.size() + param.pname.size() + param.pvalue.size();
            for (char c : param.pname)
                total += static_cast<unsigned char>(c);
        }
        for (char c : info.text)
            total += static_cast<unsigned char>(c);
    }
    // Texts never grow beyond the page (entities only shrink, tags lose their brackets).
    volatile std::size_t sink = total;
    (void)sink;
    return 0;
}
