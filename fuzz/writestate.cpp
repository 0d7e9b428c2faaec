// The whole of a save, on a savestate with a tail of any length: the first
// input byte picks the way (a new file, or in place), the next 4097 are the
// edited layout, the rest is the tail. Reading the file back must give
// exactly the image, the edited layout over it, and the tail.

#include "editor/editorstate.h"
#include "savestate/savestate.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir dir;
    static const QString fileName = dir.filePath(QStringLiteral("level.gs0"));
    if (size == 0)
        return 0;
    const SaveMethod method = data[0] & 1 ? SaveMethod::InPlace : SaveMethod::Replace;
    const size_t layoutSize = std::min(size - 1, size_t(Savestate::LayoutSize));
    const QByteArray layout(reinterpret_cast<const char *>(data + 1), qsizetype(layoutSize));
    const QByteArray tail(reinterpret_cast<const char *>(data + 1 + layoutSize), qsizetype(size - 1 - layoutSize));

    QByteArray image(Savestate::ImageSize, Qt::Uninitialized);
    for (qsizetype i = 0; i < image.size(); ++i)
        image[i] = char(i * 131 + (i >> 8));
    {
        QFile file(fileName);
        const QByteArray bytes = image + tail;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            std::abort();
    }

    auto state = std::make_unique<EditorState>();
    const std::optional<SavestateFile> opened = LoadState(*state, fileName);
    if (!opened)
        std::abort();
    std::copy(layout.begin(), layout.end(), state->LevelLayout.begin());
    const SaveOutcome outcome = WriteState(*state, *opened, LookAtSavestate(*opened), method);
    if (outcome.result != SaveOutcome::Result::Saved || !outcome.error.isEmpty())
        std::abort();

    QByteArray expected = image;
    expected.replace(Savestate::LayoutOffset, layout.size(), layout);
    expected += tail;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != expected)
        std::abort();
    return 0;
}
