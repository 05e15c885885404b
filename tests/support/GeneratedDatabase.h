#pragma once
// A fixture's program folder filled by the generator of bench/: the folder's
// database is replaced by a generated one (real texts, awkward data) under the
// same connection name, so that windows and outputs run on what clerks have.
// Tests that take it link quendal_gendb.

#include "bench/DossierGenerator.h"
#include "bench/Rng.h"
#include "bench/TextMaker.h"
#include "platform/Db.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace generated {

// Generates `count` candidates and puts their database in place of the one at
// dbPath, reopening `connection` on it. Fails the test when the generator fails.
inline gendb::GenerateReport replaceDatabase(const QString &connection, const QString &dbPath, int count,
                                             quint64 seed, const gendb::AwkwardOptions &awkward)
{
    QTemporaryDir made;
    gendb::GenerateOptions options;
    options.outDir = made.filePath(QStringLiteral("home"));
    options.count = count;
    options.seed = seed;
    options.awkward = awkward;
    const gendb::GenerateReport report = gendb::DossierGenerator::run(options);
    EXPECT_TRUE(report.ok) << report.error.toStdString();
    if (!report.ok)
        return report;
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
    QFile::remove(dbPath);
    EXPECT_TRUE(QFile::copy(QDir(options.outDir).filePath(QStringLiteral("Quenbase.db")), dbPath));
    QFile(dbPath).setPermissions(QFile(dbPath).permissions() | QFile::WriteOwner);
    QString error;
    EXPECT_TRUE(platform::db::openDatabase(dbPath, connection, &error)) << error.toStdString();
    return report;
}

inline gendb::AwkwardOptions realTexts()
{
    gendb::AwkwardOptions o;
    o.realTexts = true;
    return o;
}

// Deeds of `paragraphs` paragraphs as the generator's real texts write them,
// with links, without a length limit.
inline QString deeds(int paragraphs, quint64 seed = 1)
{
    gendb::Rng rng(seed);
    gendb::TextMaker text(rng);
    return text.paragraphs(paragraphs, 1 << 20, true);
}

} // namespace generated
