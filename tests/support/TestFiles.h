#pragma once
// Reading and writing whole files in tests.

#include <QByteArray>
#include <QString>

// The file's bytes; `missing` when it cannot be read.
QByteArray readFile(const QString &path, const QByteArray &missing = QByteArray());
// Writes the bytes, replacing the file; fails the test when it cannot.
void writeFile(const QString &path, const QByteArray &content);
