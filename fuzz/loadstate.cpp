// LoadState on a file holding any bytes: a savestate that loads must give
// exactly the file's layout block and image.

#include "editor/editorstate.h"
#include "savestate/savestate.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One folder and one file serve all inputs of the process.
    static const QTemporaryDir dir;
    static const QString fileName = dir.filePath(QStringLiteral("level.gs0"));
    {
        // The inner block closes the file, so that its buffered bytes are on disk before LoadState
        // reads them. Truncate removes what a longer earlier input left.
        QFile file(fileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    auto state = std::make_unique<EditorState>();
    QString error;
    const bool loaded = LoadState(*state, fileName, &error).has_value();
    // The size is tested first, which keeps the image comparison within data. A refused file
    // passes.
    if (loaded
        && (size < std::size_t(Savestate::ImageSize)
            || std::memcmp(state->StateImage.data(), data, state->StateImage.size()) != 0
            || std::memcmp(state->LevelLayout.data(), data + Savestate::LayoutOffset, state->LevelLayout.size()) != 0))
        std::abort();
    return 0;
}
