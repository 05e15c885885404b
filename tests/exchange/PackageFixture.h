#pragma once
// Unpacked data packages for the merge tests, written into a temporary folder
// with the rowset writer, as a sending installation would write them: the
// candidate and unit rows a test names, every other set of the seed database as
// an empty rowset.

#include "formats/rowset/RowsetColumn.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVector>

struct FixtureCandidate {
    QString id;
    QString name;
    int order = 0;      // the sender's A0199
    QVariant unit;      // the sender's A0115A (a DmCod), Null for none
};

struct FixtureUnit {
    QString code;  // DmCod
    QString level; // DmLevCod
    QString name;  // DmCpt
};

class PackageFixture {
public:
    PackageFixture();

    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // A01.xml (birth date 1960-03-01 for everyone), KDTB76.xml and an empty
    // rowset for every other set the seed database lists.
    void writePackage(const QVector<FixtureCandidate> &candidates, const QVector<FixtureUnit> &units);

    // One rowset file; replaces any file of that name.
    void writeRowset(const QString &name, const QVector<rowset::RowsetColumn> &columns,
                     const QVector<QVector<QVariant>> &rows);
    // A02.xml with (A00, A0299, A0202) rows.
    void writeA02(const QVector<std::tuple<QString, int, QString>> &rows);
    void writeBytes(const QString &name, const QByteArray &bytes);
    void remove(const QString &name);

    static const QStringList SetNames; // the sets of the seed database's S_InfoTable

private:
    QTemporaryDir m_dir;
};

// A fresh upper-case candidate id.
QString newCandidateId();
