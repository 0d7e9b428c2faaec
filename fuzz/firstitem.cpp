// The tileset description's first item, from the file's bytes as the reader
// turns them into text.

#include "tileset/tilesetdescription.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> item = FirstItem(text);
    // An item is a part of its text.
    if (item && item->size() > text.size())
        std::abort();
    return 0;
}
