#pragma once

#include "files/filestatus.h"
#include "savestate/savestate.h"

#include <QByteArray>
#include <QString>

class Folder;

// What loading, looking at and saving a savestate share: where the file lies
// and what stands there.
namespace SavestateFiles {

QString displayName(const QString &fileName);

// The folder a path lies in, and its entry there.
struct Place
{
    QString folder;
    QByteArray name;
};

Place placeOf(const QString &path);

// The regular file status shows, held against the file remembered.
SavestateEntry fileEntry(const FileStatus &status, const FileStamp &remembered);

// What status, of the entry name in folder itself, shows.
SavestateEntry entryOf(const FileStatus &status, const Folder &folder, const QByteArray &name,
                       const FileStamp &remembered);

// What stands at name in folder now.
SavestateEntry entryAt(const Folder &folder, const QByteArray &name, const FileStamp &remembered);

bool isFolderOpened(const FileStatus &folder, const SavestateFile &opened);

} // namespace SavestateFiles
