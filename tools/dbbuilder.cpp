// Builds Quenbase.db from the schema script and the seed files.
//
//   quendal-dbbuilder SCHEMA.sql SEED_DIR OUT.db
//
// Seed files are read in name order. NAME.sql is run as a script; NAME.csv fills
// table NAME: UTF-8, the first line names the columns, fields quoted as in RFC 4180.
// An unquoted empty field is stored as NULL, a quoted empty field ("") as empty text.
// The database is written to a temporary file and put in place only when complete.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace {

// The one exception type main() catches. A failure that should end in a message and exit code 1
// has to go through fail().
struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString &what) { throw BuildError(what.toStdString()); }

QString readUtf8(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    QString text = QString::fromUtf8(f.readAll());
    // A byte order mark left in front would become part of the first column name or the first
    // statement.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Splits a script into statements at semicolons outside quotes and comments.
QStringList splitStatements(const QString &script)
{
    QStringList out;
    QString cur;
    // Null outside quotes, otherwise the character that closes them. A doubled quote as in 'it''s'
    // closes and reopens at once, so the text comes through unchanged.
    QChar quote;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'-' && i + 1 < script.size() && script[i + 1] == u'-') {
            while (i < script.size() && script[i] != u'\n')
                ++i;
            // The comment becomes a line break, which keeps the words around it apart: "a; b --
            // x;y\nc" gives "a" and "b \nc".
            cur += u'\n';
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            // Blank pieces are dropped, so ";;" adds no statement.
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last statement may lack its semicolon.
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}

// Runs statements one at a time because Qt's SQLite driver refuses several in one exec(). build()
// has already begun a transaction, so a BEGIN in a script would fail.
void runScript(QSqlDatabase &db, const QString &path)
{
    const QStringList statements = splitStatements(readUtf8(path));
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            fail(QStringLiteral("%1: %2\n%3").arg(path, q.lastError().text(), sql));
    }
}

// One CSV record; std::nullopt stands for an unquoted empty field (NULL).
using Record = QList<std::optional<QString>>;

QList<Record> parseCsv(const QString &text, const QString &path)
{
    QList<Record> records;
    Record rec;
    QString field;
    // quoted stays set after the closing quote, while inQuotes ends there; fieldStarted tells
    // whether the field has had any character or quote yet.
    bool quoted = false, inQuotes = false, fieldStarted = false;
    int line = 1;
    auto endField = [&] {
        // The line a,,"" gives the text a, then nullopt, then an empty string.
        if (quoted || !field.isEmpty())
            rec.append(field);
        else
            rec.append(std::nullopt);
        field.clear();
        quoted = false;
        fieldStarted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    // Two quotes inside a quoted field stand for one: "a""b" is read as a"b.
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field just at its start; in 5" disk it is ordinary text.
        if (c == u'"' && !fieldStarted) {
            inQuotes = quoted = fieldStarted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\r') {
            // tolerated before a line end
        } else if (c == u'\n') {
            endField();
            // A blank line parses as one unquoted empty field and is skipped. A line holding just
            // "" is kept as a record.
            if (!(rec.size() == 1 && !rec[0]))
                records.append(rec);
            rec.clear();
            ++line;
        } else {
            if (quoted)
                fail(QStringLiteral("%1:%2: text after a closing quote").arg(path).arg(line));
            field += c;
            fieldStarted = true;
        }
    }
    if (inQuotes)
        fail(QStringLiteral("%1: unterminated quoted field").arg(path));
    // Takes in a last line without a line break. After "a," the record already holds a field, so
    // the empty one behind the comma is added too.
    if (fieldStarted || !rec.isEmpty()) {
        endField();
        records.append(rec);
    }
    return records;
}

void loadCsv(QSqlDatabase &db, const QString &path)
{
    // Drops the last suffix alone: a.b.csv fills table a.b.
    const QString table = QFileInfo(path).completeBaseName();
    const QList<Record> records = parseCsv(readUtf8(path), path);
    if (records.isEmpty())
        fail(QStringLiteral("%1: no header line").arg(path));
    QStringList columns, marks;
    for (const auto &c : records.first()) {
        if (!c || c->isEmpty())
            fail(QStringLiteral("%1: empty column name").arg(path));
        // Quoted, so that a column may be named like an SQL keyword.
        columns << QLatin1Char('"') + *c + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u','))))
        fail(QStringLiteral("%1: %2").arg(path, q.lastError().text()));
    for (qsizetype r = 1; r < records.size(); ++r) {
        const Record &rec = records[r];
        // Checked before binding, so that each placeholder gets a value from this very record.
        if (rec.size() != columns.size())
            fail(QStringLiteral("%1: record %2 has %3 fields, the header %4")
                     .arg(path)
                     .arg(r + 1)
                     .arg(rec.size())
                     .arg(columns.size()));
        for (qsizetype i = 0; i < rec.size(); ++i)
            q.bindValue(int(i), rec[i] ? QVariant(*rec[i]) : QVariant());
        if (!q.exec())
            fail(QStringLiteral("%1: record %2: %3").arg(path).arg(r + 1).arg(q.lastError().text()));
    }
}

void build(const QString &schema, const QString &seedDir, const QString &target)
{
    const QString temp = target + QStringLiteral(".building");
    // Tables left by an interrupted run would clash with the schema script.
    QFile::remove(temp);
    {
        // The inner block ends the life of db and its queries before removeDatabase(), which needs
        // the connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("build"));
        db.setDatabaseName(temp);
        if (!db.open())
            fail(db.lastError().text());
        QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        db.transaction();
        runScript(db, schema);
        const QFileInfoList seeds =
            QDir(seedDir).entryInfoList({QStringLiteral("*.csv"), QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (const QFileInfo &fi : seeds) {
            if (fi.suffix().compare(u"sql", Qt::CaseInsensitive) == 0)
                runScript(db, fi.filePath());
            else
                loadCsv(db, fi.filePath());
        }
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("PRAGMA foreign_key_check")) || check.next())
            fail(QStringLiteral("seed rows break a foreign key"));
        if (!db.commit())
            fail(db.lastError().text());
        // VACUUM cannot run inside a transaction, so it follows the commit.
        QSqlQuery(db).exec(QStringLiteral("VACUUM"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("build"));
    // QFile::rename() does not overwrite, so the old database has to go first.
    QFile::remove(target);
    if (!QFile::rename(temp, target))
        fail(QStringLiteral("cannot move %1 to %2").arg(temp, target));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt needs the application object to find its SQL driver plugins.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: quendal-dbbuilder SCHEMA.sql SEED_DIR OUT.db\n");
        return 2;
    }
    try {
        build(args[1], args[2], args[3]);
    } catch (const BuildError &e) {
        std::fprintf(stderr, "quendal-dbbuilder: %s\n", e.what());
        // The suffix must match the one in build(), or a half-built file would stay behind.
        QFile::remove(args[3] + QStringLiteral(".building"));
        return 1;
    }
    return 0;
}
