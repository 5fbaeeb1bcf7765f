#include "core/db/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Whether another desk holds the database is the engine's code to say, not the words of its message:
// a server speaks the operator's language, and an English text may name a "locked" column.
TEST(DatabaseErrorTest, BusyIsDecidedByTheEnginesCodeWhateverTheText)
{
    struct Case
    {
        const char* name;
        SqlDialect dialect;
        QString code;
        QString text;
        bool busy;
    };
    const Case cases[] = {
        {"SQLite's busy, its message translated", SqlDialect::Sqlite, u"5"_s, u"Datenbank ist gesperrt"_s,
         true},
        {"SQLite's locked table", SqlDialect::Sqlite, u"6"_s, u"Tabelle ist gesperrt"_s, true},
        {"SQLite's busy snapshot, an extended code", SqlDialect::Sqlite, u"517"_s, u"Schnappschuss"_s, true},
        {"SQLite's shared-cache lock, an extended code", SqlDialect::Sqlite, u"262"_s, u"verrou"_s, true},
        {"SQLite's unique constraint naming a locked column", SqlDialect::Sqlite, u"2067"_s,
         u"UNIQUE constraint failed: rooms.locked_busy"_s, false},
        {"SQLite's read-only database", SqlDialect::Sqlite, u"8"_s, u"attempt to write a readonly database"_s,
         false},
        {"PostgreSQL's lock timeout, in German", SqlDialect::Postgres, u"55P03"_s,
         u"FEHLER:  storniere Anfrage wegen Zeitüberschreitung einer Sperre"_s, true},
        {"PostgreSQL's serialization failure, in German", SqlDialect::Postgres, u"40001"_s,
         u"FEHLER:  konnte Zugriff nicht serialisieren wegen gleichzeitiger Aktualisierung"_s, true},
        {"PostgreSQL's deadlock, in French", SqlDialect::Postgres, u"40P01"_s,
         u"ERREUR:  interblocage (deadlock) détecté"_s, true},
        {"PostgreSQL's unknown column named locked", SqlDialect::Postgres, u"42703"_s,
         u"ERROR:  column \"locked\" does not exist"_s, false},
        {"PostgreSQL's unique violation whose text says busy", SqlDialect::Postgres, u"23505"_s,
         u"ERROR:  duplicate key value violates unique constraint \"busy_rooms\""_s, false},
        {"PostgreSQL's server gone, with no code", SqlDialect::Postgres, QString(),
         u"server closed the connection unexpectedly: lock timeout"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DatabaseError(c.text, c.dialect, c.code).busy(), c.busy);
    }
    // The program's own failures carry no engine code, whatever they say.
    EXPECT_FALSE(DatabaseError("database is locked").busy());
}

// The codes reach the error from the real engine: a statement naming a "locked" column is no busy
// database, a second desk's write lock past the wait is.
TEST(DatabaseErrorTest, TheEnginesCodeIsCarriedFromTheDriver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"busy.db"_s);
    const std::unique_ptr<Database> desk = Database::createSqlite(path);
    ASSERT_TRUE(desk);
    desk->exec(u"CREATE TABLE room (name TEXT)"_s);
    try {
        desk->exec(u"SELECT locked FROM room WHERE name=?"_s, {u"busy"_s});
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_FALSE(e.busy()) << e.what();
    }

    const std::unique_ptr<Database> other = Database::open(path);
    ASSERT_TRUE(other);
    other->exec(u"PRAGMA busy_timeout=0"_s);
    desk->beginWrite();
    try {
        other->beginWrite();
        ADD_FAILURE() << "the second desk took the lock";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.busy()) << e.what();
    }
    desk->rollback();
}
