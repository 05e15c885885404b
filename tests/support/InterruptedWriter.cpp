// interrupted_writer DATABASE MODE: opens the database with SQLite alone, changes every
// candidate's name inside a transaction and ends itself with SIGKILL before the commit,
// as a writer killed in the middle of its work ends: its journal stays beside the file.
//   held:    the changed pages stay in the writer's cache; the file is as committed.
//   spilled: a cache of two pages pushes the changed pages into the file before the
//            kill, so that the file alone is half written.
// Exits 2 when it cannot get that far.

#include <sqlite3.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "held") != 0 && std::strcmp(argv[2], "spilled") != 0)) {
        std::fprintf(stderr, "usage: interrupted_writer DATABASE held|spilled\n");
        return 2;
    }
    const bool spilled = std::strcmp(argv[2], "spilled") == 0;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 2;
    const char *cache = spilled ? "PRAGMA cache_size = 2" : "PRAGMA cache_size = 100000";
    char *error = nullptr;
    for (const char *sql : {cache, "BEGIN", "UPDATE A01 SET A0101 = A0101 || 'X'"}) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, error ? error : "failed");
            return 2;
        }
    }
    std::raise(SIGKILL);
    return 2;
}
