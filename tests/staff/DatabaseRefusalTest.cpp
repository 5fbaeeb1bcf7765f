#include "StaffFixture.h"
#include "core/ops/staff/AuthorizationCard.h"
#include "core/ops/staff/FunctionCard.h"

#include <QElapsedTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// What a writing operation came to, whatever its kind.
struct Result
{
    bool ok = false;
    bool cardWritten = false;
    std::string key;
};

// A database the desk cannot write to, made on the desk's own connection: the tests run as root,
// whom no file mode stops.
struct Condition
{
    const char* name;
    std::function<void(Database&)> make;
    std::function<void(Database&)> undo;
    const char* key;
};

// Fills the tables a card's records go to with the smallest rows until the file may not grow: any
// further row needs a page the database may not have.
void fill(Database& db)
{
    const int pages = db.scalar(u"PRAGMA page_count"_s).toInt();
    db.exec(u"PRAGMA max_page_count=%1"_s.arg(pages));
    for (const char* sql : {"INSERT INTO blacklist (Black_CardNo) VALUES ('f')",
                            "INSERT INTO IssCardRec (CardNO) VALUES ('f')"}) {
        for (int i = 0; i < 100000; ++i) {
            try {
                db.exec(QString::fromLatin1(sql));
            } catch (const DatabaseError&) {
                break;
            }
        }
    }
}

void unfill(Database& db)
{
    db.exec(u"PRAGMA max_page_count=1073741823"_s);
    db.exec(u"DELETE FROM blacklist WHERE Black_CardNo='f'"_s);
    db.exec(u"DELETE FROM IssCardRec WHERE CardNO='f'"_s);
}

class DatabaseRefusalTest : public StaffFixture
{
protected:
    struct Operation
    {
        const char* name;
        std::function<Result(DatabaseRefusalTest&)> run;
        // A delete needs no new page: the full database lets the function card through.
        bool refusedWhenFull = true;
    };

    static Result guest(DatabaseRefusalTest& t)
    {
        const GuestCardOutcome out = t.issue(t.request(u"305"_s));
        return {out.ok(), out.cardWritten, out.message.key};
    }
    static Result master(DatabaseRefusalTest& t)
    {
        StaffCardRequest r = t.staffRequest(StaffKind::Master);
        r.suspend = true;
        const StaffCardOutcome out = t.issueStaff(r);
        return {out.ok(), out.cardWritten, out.message.key};
    }
    static Result function(DatabaseRefusalTest& t)
    {
        FunctionCardRequest r;
        r.kind = FunctionKind::Test;
        const FunctionCardOutcome out = FunctionCard(*t.dm, t.cards).issue(r);
        return {out.ok(), out.cardWritten, out.message.key};
    }
    static Result authorization(DatabaseRefusalTest& t)
    {
        const FunctionCardOutcome out =
            AuthorizationCard(*t.dm, t.cards).write(t.hotel, t.names.P8, u"Desk One"_s);
        return {out.ok(), out.cardWritten, out.message.key};
    }
};

// A database that is read-only or full refuses the card before it is touched: the card, the tables
// and the loss counters are as they were; once the database is writable again the same card goes
// through.
TEST_F(DatabaseRefusalTest, AReadOnlyOrFullDatabaseRefusesTheCardBeforeItIsTouched)
{
    const Condition conditions[] = {
        {"read-only", [](Database& db) { db.exec(u"PRAGMA query_only=1"_s); },
         [](Database& db) { db.exec(u"PRAGMA query_only=0"_s); }, "MsgDbFailed"},
        {"full", fill, unfill, "MsgDbFailed"},
    };
    const Operation operations[] = {
        {"guest card", guest},
        {"master card in suspend mode", master},
        {"function card over a staff card", function, false},
        {"authorization card", authorization},
    };
    for (const Condition& condition : conditions) {
        for (const Operation& operation : operations) {
            SCOPED_TRACE(std::string(condition.name) + ", " + operation.name);
            // The card on the encoder is a staff card in the register, whose rows the function card
            // would delete.
            ASSERT_TRUE(issueStaff(staffRequest(StaffKind::Emergency)).ok());
            condition.make(db());
            const QString rows = staffSnapshot();
            const QByteArray card = store().raw(serial);
            const Result refused = operation.run(*this);
            if (!operation.refusedWhenFull && std::string(condition.name) == "full") {
                EXPECT_TRUE(refused.ok) << refused.key;
                condition.undo(db());
                continue;
            }
            EXPECT_FALSE(refused.ok);
            EXPECT_FALSE(refused.cardWritten);
            EXPECT_EQ(refused.key, condition.key);
            EXPECT_EQ(store().raw(serial), card);
            EXPECT_EQ(staffSnapshot(), rows);
            condition.undo(db());
            const Result again = operation.run(*this);
            EXPECT_TRUE(again.ok) << again.key;
        }
    }
}

// Another desk holding the database's write lock: the staff card waits the bounded time and is
// refused with its own message, the card untouched; the function card likewise before it deletes
// the rows of the card it would overwrite.
TEST_F(DatabaseRefusalTest, ADatabaseLockedByAnotherDeskRefusesTheCardAfterTheBoundedWait)
{
    ASSERT_TRUE(issueStaff(staffRequest(StaffKind::Emergency)).ok());
    const QByteArray card = store().raw(serial);
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other-desk"_s);
        other.setDatabaseName(installation.path(u"db/dabase.db"_s));
        ASSERT_TRUE(other.open());
        ASSERT_TRUE(QSqlQuery(other).exec(u"BEGIN IMMEDIATE"_s));
        const QString rows = staffSnapshot();
        for (const Operation& operation :
             {Operation{"master card", master}, Operation{"function card", function}}) {
            SCOPED_TRACE(operation.name);
            QElapsedTimer timer;
            timer.start();
            const Result busy = operation.run(*this);
            EXPECT_LT(timer.elapsed(), 8000);
            EXPECT_FALSE(busy.ok);
            EXPECT_FALSE(busy.cardWritten);
            EXPECT_EQ(busy.key, "MsgDbBusy");
            EXPECT_EQ(store().raw(serial), card);
            EXPECT_EQ(staffSnapshot(), rows);
        }
        QSqlQuery(other).exec(u"ROLLBACK"_s);
        other.close();
    }
    QSqlDatabase::removeDatabase(u"other-desk"_s);
    EXPECT_TRUE(master(*this).ok);
}

} // namespace
