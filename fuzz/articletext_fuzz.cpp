// libFuzzer target: the reader of an article page's visible text, word by word.

#include "fuzzhost.h"
#include "readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzhost::InstallQuietServices();
    TUpdAuction record;
    ReadArticleText(fuzzhost::Bytes(data, size), record);
    return 0;
}
