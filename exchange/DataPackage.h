#pragma once
// The data package: one zip file (extension ".arj") in which a unit hands its
// selected candidates, its unit tree and its version to the level above.
//
// Entries (flat): "PersonLst.xml" (the short list the receiver shows),
// "UnitCod.xml" (the sender's own unit), "Version.xml", one "<set>.xml" per
// information set, "KDTB76.xml" (every unit) and "<A00>.jpg" per photo. Every
// ".xml" entry is one rowset file.

#include <QString>
#include <QStringList>

namespace quendal {

struct AppState;

// Writes the package of the candidates with these ids to `path`. The files are
// assembled in the program folder's "outTemp", which is emptied first and
// removed afterwards. The archive is built beside `path` and replaces it only
// once it holds every file, so a failure leaves an earlier file there as it was.
// False after a refusal or an error, each already shown: no own unit in the
// nominating unit's edition ("数据上报"), no information set, or any failure
// to write or pack (its text, "人员信息导出"). A candidate's value the package
// cannot carry is named by candidate, set and field, the file and row in the
// box's details.
bool PersonDataEmport(const AppState &state, const QString &path, const QStringList &ids);

} // namespace quendal
