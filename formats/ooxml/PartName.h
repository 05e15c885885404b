#pragma once
// Part names and relationship targets: which names a package may hold, where a
// relationship of a part is stored, and how a target resolves to a part name.
// Part names are written as the zip stores them, without a leading "/".

#include <QString>

namespace ooxml {

// Why name cannot be a part name (empty when it can): empty, absolute, with a drive,
// with a backslash (which some readers would take for a folder), with an empty, "." or
// ".." segment, with control characters, or a folder.
QString partNameProblem(const QString &name);

// The key under which two part names that differ only in letter case are the same part.
QString partKey(const QString &name);

// The relationships part of source: "word/_rels/document.xml.rels" for
// "word/document.xml", "_rels/.rels" for the package itself (an empty source).
QString relationshipsPartName(const QString &source);

// Whether name is a relationships part, and the part (or the package, "") it belongs to.
bool isRelationshipsPart(const QString &name);
QString relationshipsSource(const QString &relationshipsPart);

// The part a target written in source's relationships names: relative to source's folder,
// or to the package root when it starts with "/". Empty when the target leaves the package,
// contains a backslash or an empty segment.
QString resolveTarget(const QString &source, const QString &target);

// The target to write in source's relationships for the part named part: the inverse of
// resolveTarget ("media/image1.png", "../drawings/drawing1.xml").
QString relativeTarget(const QString &source, const QString &part);

} // namespace ooxml
