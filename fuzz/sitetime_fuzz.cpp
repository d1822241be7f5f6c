// libFuzzer target: the official time page reader (time line, then the moment it shows).

#include "fuzzhost.h"
#include "hyperparse.h"
#include "sitetime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static THyperParse parser;
    const std::string_view page = fuzzhost::Bytes(data, size);
    parser.Parse(page);
    if (const auto line = FindTimeLine(parser)) {
        const auto moment = TimeFromLine(*line);
        if (moment && !moment->isValid())
            __builtin_trap();
    }
    // The line alone, as another page may hold it.
    TimeFromLine(std::string(page.substr(0, 4096)));
    return 0;
}
