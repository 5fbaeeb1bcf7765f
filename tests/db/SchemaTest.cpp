/*
 * Tests parameterised by Backend run on a new SQLite file or a new database of the test server.
 * SchemaTest creates the schema and base rows in one committed transaction before each test.
 * EmptyDatabaseTest leaves the database bare so that creation, rollback and upgrade can be tested
 * themselves. Together they check the columns and base rows the statements rely on, refusal of a
 * second or newer schema, natural ordering of names, and binding of awkward text. They also check
 * yes/no columns, timestamp order, and the statements scalar() keeps between calls.
 */
#include "core/db/Schema.h"
#include "TestBackend.h"
#include "core/db/Database.h"
#include "core/db/YesNo.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Returns the first column of every row as text, in the order the query gives them.
QStringList column(const Database& db, const QString& sql, const QVariantList& values = {})
{
    QStringList result;
    QSqlQuery query = db.exec(sql, values);
    while (query.next())
        result.append(query.value(0).toString());
    return result;
}

// The hotel's tables on a new SQLite file or a new database of the test server.
class SchemaTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        FRONTDESK_SKIP_WITHOUT_SERVER();
        ASSERT_TRUE(openEmpty());
        // commit() is needed: a Transaction left without it rolls everything back, as
        // ARolledBackCreationLeavesAnEmptyDatabase shows.
        Transaction transaction(*db);
        createSchema(*db);
        insertBaseRows(*db);
        transaction.commit();
    }

    // Returns false after reporting the cause, so the ASSERT in SetUp stops the test before db is
    // used.
    bool openEmpty()
    {
        QString error;
        if (GetParam() == Backend::Postgres) {
            // Kept as a member because KeptLookUpsSeeTheirOwnValuesAndOtherDesksWrites opens a
            // second connection through its url.
            server = std::make_unique<ServerDatabase>();
            if (!server->ok()) {
                ADD_FAILURE() << server->error().toStdString();
                return false;
            }
            db = Database::open(server->url(), &error);
        } else {
            // The same path is opened again as the second desk's connection in
            // KeptLookUpsSeeTheirOwnValuesAndOtherDesksWrites.
            db = Database::createSqlite(dir.path() + u"/dabase.db"_s, &error);
        }
        if (!db)
            ADD_FAILURE() << error.toStdString();
        return db != nullptr;
    }

    std::unique_ptr<ServerDatabase> server;
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
};

class EmptyDatabaseTest : public SchemaTest
{
protected:
    // Does not call SchemaTest::SetUp, so no table or base row exists when the test starts.
    void SetUp() override
    {
        FRONTDESK_SKIP_WITHOUT_SERVER();
        ASSERT_TRUE(openEmpty());
    }
};
} // namespace

TEST_P(SchemaTest, EveryTableHasTheColumnsTheStatementsUse)
{
    const struct
    {
        QString table;
        QStringList columns;
    } tables[] = {
        {u"building"_s, {u"building_name"_s, u"building_addr"_s}},
        {u"build"_s, {u"building_addr"_s}},
        {u"floor"_s, {u"building_name"_s, u"floor_name"_s, u"floor_addr"_s}},
        {u"room"_s,
         {u"id"_s, u"building_name"_s, u"floor_name"_s, u"room_name"_s, u"subroom"_s, u"room_addr"_s,
          u"roomtype"_s, u"roomtypeA"_s, u"room_sta"_s, u"assign_group"_s, u"UserName"_s, u"UserId"_s,
          u"CheckIn"_s, u"CheckOut"_s}},
        {u"groups"_s, {u"building_name"_s, u"group_name"_s, u"group_addr"_s, u"group_room"_s}},
        {u"Group"_s, {u"group_addr"_s}},
        {u"T_RoomType"_s, {u"RoomType"_s}},
        {u"staff"_s, {u"staff_ID"_s, u"staff_name"_s, u"staff_code"_s, u"staff_passwrd"_s}},
        {u"permission"_s,
         {u"staff_ID"_s, u"staff_Name"_s, u"F1"_s, u"F2"_s, u"F3"_s, u"F4"_s, u"F5"_s, u"F6"_s, u"F7"_s,
          u"F8"_s, u"F9"_s, u"F10"_s, u"F11"_s, u"F12"_s, u"F13"_s, u"F14"_s}},
        {u"syspar"_s, {u"auth_code"_s}},
        {u"LossTab"_s, {u"MasterLoss"_s, u"EmergLoss"_s, u"Enclose"_s}},
        {u"blacklist"_s,
         {u"Black_CardNo"_s, u"Staff_ID"_s, u"Staff_name"_s, u"Black_IssueTm"_s, u"Black_Type"_s,
          u"Black_RoomName"_s, u"CheckIn"_s, u"CheckOut"_s, u"building_name"_s, u"card_image"_s,
          u"door_building"_s, u"door_floor"_s, u"door_room"_s}},
        {u"IssCardRec"_s,
         {u"CardType"_s, u"CardName"_s, u"CardNO"_s, u"IssueCardTime"_s, u"Operator"_s, u"UserName"_s,
          u"UserID"_s, u"CheckIn"_s, u"CheckOut"_s}},
        {u"openings"_s,
         {u"CardID"_s, u"BuildingName"_s, u"RoomNo"_s, u"CardType"_s, u"CardNo"_s, u"UserName"_s,
          u"OpeningsTm"_s}},
        {u"AllOpenings"_s,
         {u"BuildingName"_s, u"RoomNo"_s, u"CardType"_s, u"CardNo"_s, u"UserName"_s, u"OpeningsTm"_s,
          u"TypeCode"_s, u"Refused"_s}},
        {u"staff_periods"_s,
         {u"CardNO"_s, u"IssueCardTime"_s, u"StartTm"_s, u"EndTm"_s, u"From1"_s, u"To1"_s, u"From2"_s,
          u"To2"_s}},
        {u"card_replacements"_s, {u"LostCardNO"_s, u"ReplacedAt"_s}},
    };
    for (const auto& table : tables) {
        SCOPED_TRACE(table.table.toStdString());
        // Selecting every column by name, as the statements do, proves each one is there.
        const QString quoted = table.table == u"Group"_s ? u"\"Group\""_s : table.table;
        EXPECT_NO_THROW(db->exec(u"SELECT %1 FROM %2"_s.arg(table.columns.join(u','), quoted)));
        // The driver looks a name up as written: the server folded the unquoted ones to lower case.
        EXPECT_EQ(
            db->connection().record(table.table == u"Group"_s ? table.table : table.table.toLower()).count(),
            table.columns.size());
    }
    // A fresh schema records the version the code expects.
    EXPECT_EQ(schemaVersion(*db), kSchemaVersion);
}

// naturalOrder puts "10" after "9". build must hold exactly 1 to 16, and Group 255 rows from 1 to
// 255; syspar and LossTab hold one row each.
TEST_P(SchemaTest, BaseRowsAreThere)
{
    QStringList oneToSixteen;
    for (int a = 1; a <= 16; ++a)
        oneToSixteen.append(QString::number(a));
    EXPECT_EQ(
        column(*db, u"SELECT building_addr FROM build ORDER BY %1"_s.arg(naturalOrder(u"building_addr"_s))),
        oneToSixteen);
    const QStringList groups =
        column(*db, u"SELECT group_addr FROM \"Group\" ORDER BY %1"_s.arg(naturalOrder(u"group_addr"_s)));
    ASSERT_EQ(groups.size(), 255);
    EXPECT_EQ(groups.first(), u"1"_s);
    EXPECT_EQ(groups.last(), u"255"_s);
    EXPECT_EQ(column(*db, u"SELECT auth_code FROM syspar"_s), QStringList{u"ffffff"_s});
    QSqlQuery loss = db->exec(u"SELECT MasterLoss, EmergLoss, Enclose FROM LossTab"_s);
    ASSERT_TRUE(loss.next());
    // A single LossTab row whose three counts add up to zero, and no second row.
    EXPECT_EQ(loss.value(0).toInt() + loss.value(1).toInt() + loss.value(2).toInt(), 0);
    EXPECT_FALSE(loss.next());
}

TEST_P(SchemaTest, ASchemaIsMadeOnceAndANewerOneIsRefused)
{
    // Never committed, so the version bumped below is rolled back when the test ends.
    Transaction again(*db);
    EXPECT_THROW(createSchema(*db), DatabaseError);
    // At the current version there is nothing to upgrade; one version beyond it is refused.
    EXPECT_NO_THROW(upgradeSchema(*db));
    db->exec(u"UPDATE schema_version SET version=?"_s, {kSchemaVersion + 1});
    EXPECT_THROW(upgradeSchema(*db), DatabaseError);
}

TEST_P(EmptyDatabaseTest, ARolledBackCreationLeavesAnEmptyDatabase)
{
    {
        Transaction transaction(*db);
        createSchema(*db);
        insertBaseRows(*db);
    }
    // schemaVersion gives 0 when the rolled-back creation left no schema_version table.
    EXPECT_EQ(schemaVersion(*db), 0);
    EXPECT_TRUE(db->connection().tables().isEmpty());
}

TEST_P(SchemaTest, NamesSortByLengthThenText)
{
    // By length, then text: "9", "10", "100", "101", "1001". Likewise "A1" comes after "B" because
    // it is longer.
    for (const QString& room : {u"101"_s, u"10"_s, u"9"_s, u"1001"_s, u"100"_s})
        db->exec(
            u"INSERT INTO room (id, building_name, floor_name, room_name, room_addr) VALUES ('1','M','1',?,'1')"_s,
            {room});
    for (const QString& building : {u"B"_s, u"A1"_s, u"A"_s})
        db->exec(u"INSERT INTO building (building_name, building_addr) VALUES (?, '1')"_s, {building});
    EXPECT_EQ(column(*db, u"SELECT room_name FROM room ORDER BY %1"_s.arg(naturalOrder(u"room_name"_s))),
              (QStringList{u"9"_s, u"10"_s, u"100"_s, u"101"_s, u"1001"_s}));
    EXPECT_EQ(column(*db, u"SELECT building_name FROM building ORDER BY %1"_s.arg(
                              naturalOrder(u"building_name"_s))),
              (QStringList{u"A"_s, u"B"_s, u"A1"_s}));
}

TEST_P(SchemaTest, NamesWithQuotesAndPercentSignsAreStoredAndFoundAsTheyAre)
{
    // Each name goes in as a bound value, so quotes and percent signs are stored as typed.
    const QStringList names = {u"O'Brien's"_s, u"100% Wing"_s, u"x' OR '1'='1"_s, u"楼'A"_s};
    for (const QString& name : names)
        db->exec(u"INSERT INTO building (building_name, building_addr) VALUES (?, '1')"_s, {name});
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(column(*db, u"SELECT building_name FROM building WHERE building_name=?"_s, {name}),
                  QStringList{name});
    }
    // A text that would match everything if it were pasted into the statement matches nothing.
    EXPECT_TRUE(column(*db, u"SELECT building_name FROM building WHERE building_name=?"_s, {u"' OR ''='"_s})
                    .isEmpty());
    // In a bound LIKE pattern % is still a wildcard. "100%" matches "100% Wing" because it starts
    // with "100", and no other name does.
    EXPECT_EQ(column(*db, u"SELECT building_name FROM building WHERE building_name LIKE ?"_s, {u"100%"_s}),
              QStringList{u"100% Wing"_s});
}

TEST_P(SchemaTest, ARoomInsertedWithoutStateOrGroupMarkIsVacantAndFree)
{
    // room_sta and assign_group are left out, so the table's defaults fill them.
    db->exec(u"INSERT INTO room (id, building_name, floor_name, room_name, subroom, room_addr, roomtype, "
             u"roomtypeA) "
             u"VALUES ('5', 'Main', '1', '101', '', '01', 'Standard', ?)"_s,
             {yesNoValue(false)});
    db->exec(u"INSERT INTO room (id, building_name, floor_name, room_name, subroom, room_addr, roomtype, "
             u"roomtypeA) "
             u"VALUES ('6', 'Main', '1', '102', 'A', '02', 'Suite', ?)"_s,
             {yesNoValue(true)});
    QSqlQuery room = db->exec(u"SELECT room_sta, assign_group, roomtypeA FROM room ORDER BY room_name"_s);
    ASSERT_TRUE(room.next());
    EXPECT_EQ(room.value(0).toInt(), 1);
    EXPECT_EQ(room.value(1).toString(), u"False"_s);
    // yesNoValue writes the backend's form and yesNoText reads it back as "True" or "False" on
    // either backend.
    EXPECT_EQ(yesNoText(room.value(2)), u"False"_s);
    ASSERT_TRUE(room.next());
    EXPECT_EQ(yesNoText(room.value(2)), u"True"_s);
    // The group editor's candidates are exactly the rooms whose mark reads False.
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM room WHERE assign_group=?"_s, {u"False"_s}).toInt(), 2);
}

// Any nonzero number counts as yes, -1 included, as do true, "True", "true" and "1". Zero,
// "False", the empty text, an invalid QVariant and a null int read as no.
TEST(YesNo, ReadsEveryFormAYesNoColumnCanHold)
{
    const struct
    {
        QVariant value;
        bool yes;
    } cases[] = {
        {QVariant(1), true},
        {QVariant(0), false},
        {QVariant(-1), true},
        {QVariant(true), true},
        {QVariant(false), false},
        {QVariant(u"True"_s), true},
        {QVariant(u"true"_s), true},
        {QVariant(u"False"_s), false},
        {QVariant(u"1"_s), true},
        {QVariant(u"0"_s), false},
        {QVariant(u""_s), false},
        {QVariant(), false},
        {QVariant(QMetaType::fromType<int>()), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(yesNoIsTrue(c.value), c.yes);
        EXPECT_EQ(yesNoText(c.value), c.yes ? u"True"_s : u"False"_s);
    }
}

TEST_P(SchemaTest, BoundTimestampsCompareAndSortInTimeOrder)
{
    const QDateTime times[] = {
        QDateTime(QDate(2024, 5, 9), QTime(23, 59, 59)), QDateTime(QDate(2024, 5, 10), QTime(0, 0, 0)),
        QDateTime(QDate(2024, 5, 10), QTime(9, 5, 0)),   QDateTime(QDate(2024, 5, 10), QTime(23, 59, 0)),
        QDateTime(QDate(2024, 5, 11), QTime(0, 0, 0)),   QDateTime(QDate(2024, 12, 1), QTime(8, 0, 0)),
    };
    // Each time is bound through timeValue and CardNO holds its index into times, so the expected
    // lists name times by index.
    int n = 0;
    for (const QDateTime& t : times)
        db->exec(u"INSERT INTO IssCardRec (CardNO, IssueCardTime, CheckOut) VALUES (?, ?, ?)"_s,
                 {QString::number(n++), db->timeValue(t), db->timeValue(t)});
    db->exec(u"INSERT INTO IssCardRec (CardNO, IssueCardTime, CheckOut) VALUES ('none', ?, ?)"_s,
             {db->timeValue(times[0]), db->timeValue(QDateTime())});

    // A day's range as the audit asks it: from 00:00 to 23:59 of the day, both included.
    const QDate day(2024, 5, 10);
    // For 10 May, 00:00:00, 09:05 and 23:59:00 fall inside, newest first (3, 2, 1). 9 May 23:59:59
    // and 11 May 00:00 fall outside.
    EXPECT_EQ(
        column(*db,
               u"SELECT CardNO FROM IssCardRec WHERE ? <= IssueCardTime AND IssueCardTime <= ? "
               u"ORDER BY IssueCardTime DESC"_s,
               {db->timeValue(QDateTime(day, QTime(0, 0))), db->timeValue(QDateTime(day, QTime(23, 59)))}),
        (QStringList{u"3"_s, u"2"_s, u"1"_s}));
    // The release of ended stays: CheckOut before now; a missing end is null, not "before".
    EXPECT_EQ(column(*db, u"SELECT CardNO FROM IssCardRec WHERE CheckOut < ? ORDER BY CheckOut"_s,
                     {db->timeValue(QDateTime(QDate(2024, 5, 11), QTime(0, 0, 0)))}),
              (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s}));
    // The "none" row, bound from an invalid QDateTime, is stored as null, so it does not count as
    // before any time.
    EXPECT_EQ(column(*db, u"SELECT CardNO FROM IssCardRec WHERE CheckOut IS NULL"_s), QStringList{u"none"_s});
    // max over the stored values gives 1 December, and toTime turns it back into the same
    // QDateTime.
    EXPECT_EQ(Database::toTime(db->scalar(u"SELECT max(IssueCardTime) FROM IssCardRec"_s)), times[5]);
}

// scalar() keeps its statements prepared between calls: each call must still see its own values and
// what another desk wrote meanwhile, and a statement that failed must not stay kept.
TEST_P(SchemaTest, KeptLookUpsSeeTheirOwnValuesAndOtherDesksWrites)
{
    const QString sql = u"SELECT count(*) FROM building WHERE building_name=?"_s;
    // A second connection to the same file or server database, standing for another desk.
    std::unique_ptr<Database> otherDesk =
        Database::open(GetParam() == Backend::Postgres ? server->url() : dir.path() + u"/dabase.db"_s);
    ASSERT_TRUE(otherDesk);
    EXPECT_EQ(db->scalar(sql, {u"East"_s}).toInt(), 0);
    otherDesk->exec(u"INSERT INTO building (building_name, building_addr) VALUES ('East', '7')"_s);
    // The same kept statement, run again, sees the row the other connection inserted.
    EXPECT_EQ(db->scalar(sql, {u"East"_s}).toInt(), 1);
    EXPECT_EQ(db->scalar(sql, {u"West"_s}).toInt(), 0);
    EXPECT_FALSE(
        db->scalar(u"SELECT building_addr FROM building WHERE building_name=?"_s, {u"West"_s}).isValid());

    // A kept statement of several rows, read only to its first, holds no read open: the next
    // statement on this connection sees another desk's write.
    EXPECT_TRUE(db->scalar(u"SELECT building_name FROM building"_s).isValid());
    otherDesk->exec(u"DELETE FROM building WHERE building_name='East'"_s);
    EXPECT_EQ(column(*db, u"SELECT count(*) FROM building WHERE building_name='East'"_s),
              QStringList{u"0"_s});
    EXPECT_EQ(db->scalar(sql, {u"East"_s}).toInt(), 0);

    db->exec(u"CREATE TABLE scratch (n integer NOT NULL)"_s);
    const QString insert = u"INSERT INTO scratch (n) VALUES (?) RETURNING n"_s;
    EXPECT_EQ(db->scalar(insert, {1}).toInt(), 1);
    // A null into the NOT NULL column fails. The same statement then runs with 2, and the count of
    // 2 shows the failed insert added no row.
    EXPECT_THROW(db->scalar(insert, {QVariant()}), DatabaseError);
    EXPECT_EQ(db->scalar(insert, {2}).toInt(), 2);
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM scratch"_s).toInt(), 2);
}

TEST_P(EmptyDatabaseTest, AnUpgradeBringsAnEmptyDatabaseToTheCurrentVersionOnce)
{
    Transaction transaction(*db);
    upgradeSchema(*db);
    EXPECT_EQ(schemaVersion(*db), kSchemaVersion);
    // Run again, as a second desk starting on the same database does: nothing left to do.
    EXPECT_NO_THROW(upgradeSchema(*db));
    // The second run added no version row.
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM schema_version"_s).toInt(), 1);
    transaction.commit();
}

FRONTDESK_ON_BOTH_BACKENDS(SchemaTest);
FRONTDESK_ON_BOTH_BACKENDS(EmptyDatabaseTest);
