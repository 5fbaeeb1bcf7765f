/*
 * Drives the command line's rooms, groups and room-types commands on the demo hotel and checks
 * what reaches the database. The fixture's structure() turns the five structure tables into one
 * string, so a test can take it before a run of refused commands and compare it afterwards. One
 * test walks a table of wrong usages, which end with exit 2, and refusals, which end with exit 3,
 * each with nothing on standard output. The other adds Annex rooms and a group, repeats both to
 * see skipping and merging, lists them, and deletes rooms until the building is gone.
 */
#include "CliFixture.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
// The hotel's structure through the command line, on the demo hotel (Main and Garden, group
// Poolside in Garden).
class StructureCliTest : public CliFixture
{
protected:
    // Joins building, floor, room, groups and T_RoomType into one string. Each value is followed
    // by '|', each table ends with one newline, and rows are ordered by their first column, so two
    // snapshots of unchanged tables compare equal.
    QString structure()
    {
        QString rows;
        for (const char* table : {"building", "floor", "room", "groups", "T_RoomType"}) {
            QSqlQuery query = db().exec(u"SELECT * FROM %1 ORDER BY 1"_s.arg(QString::fromLatin1(table)));
            while (query.next())
                for (int c = 0; c < query.record().count(); ++c)
                    rows += query.value(c).toString() + u'|';
            rows += u'\n';
        }
        return rows;
    }
};
} // namespace

TEST_P(StructureCliTest, WrongUsageAndRefusalsWriteNothing)
{
    // Operator 8 holds only F2 and F5, so the add-rooms case run as this operator must be refused
    // for lacking F1.
    installation.addOperator(u"8"_s, u"Porter"_s, u"porter-pass"_s, {u"F2"_s, u"F5"_s});
    const QString before = structure();
    const QString admin = QString::fromLatin1(TestInstallation::kAdminPassword);
    struct Case
    {
        const char* title;
        QStringList arguments;
        int exitCode;
        QString message; // empty: any text on standard error
        // A case runs as operator 1 with the administrator's password unless it names another
        // operator.
        QString operatorId = u"1"_s;
        QString password = QString::fromLatin1(TestInstallation::kAdminPassword);
    };
    // This is the shared add-rooms prefix for building Annex and type Standard; each case appends
    // its own range options.
    const QStringList add{u"rooms"_s, u"add"_s, u"--building"_s, u"Annex"_s, u"--type"_s, u"Standard"_s};
    // In this table, exit 2 marks an argument list the command rejects, such as a missing word or
    // option, or a range given to the plain listing. Exit 3 marks a well-formed command the data
    // refuses, shown by one message line. Control characters, a line break, a tab and the U+202E
    // direction override are each rejected in names.
    const Case cases[] = {
        {"rooms with another word", {u"rooms"_s, u"open"_s}, 2, {}},
        {"the listing with a range", {u"rooms"_s, u"--from"_s, u"101"_s}, 2, {}},
        {"room types without a word", {u"room-types"_s}, 2, {}},
        {"a rename without the new name", {u"room-types"_s, u"rename"_s, u"--name"_s, u"Twin"_s}, 2, {}},
        {"a group without rooms",
         {u"groups"_s, u"add"_s, u"--building"_s, u"Main"_s, u"--name"_s, u"Bar"_s},
         2,
         {}},
        {"rooms delete without a building", {u"rooms"_s, u"delete"_s, u"--room"_s, u"101"_s}, 2, {}},
        {"adding rooms without F1", add + QStringList{u"--from"_s, u"101"_s}, 3,
         text(TextKey{"Message", "Msg34"}), u"8"_s, u"porter-pass"_s},
        {"a range across floors", add + QStringList{u"--from"_s, u"0098"_s, u"--to"_s, u"0102"_s}, 3,
         text(TextKey{"Message", "Msg11"})},
        {"a range backwards", add + QStringList{u"--from"_s, u"120"_s, u"--to"_s, u"110"_s}, 3,
         text(TextKey{"Message", "Msg10"})},
        {"a floor that is no number", add + QStringList{u"--from"_s, u"101"_s, u"--floor"_s, u"1st"_s}, 3,
         text(TextKey{"Message", "MsgBadFloor"})},
        {"a sub-room for a range",
         add + QStringList{u"--from"_s, u"101"_s, u"--to"_s, u"102"_s, u"--subroom"_s, u"A"_s}, 3,
         text(TextKey{"Message", "Msg14"})},
        {"a group name of another building",
         {u"groups"_s, u"add"_s, u"--building"_s, u"Main"_s, u"--name"_s, u"Poolside"_s, u"--rooms"_s,
          u"101"_s},
         3,
         text(TextKey{"Message", "Msg38"})},
        {"a group room the building does not have",
         {u"groups"_s, u"add"_s, u"--building"_s, u"Main"_s, u"--name"_s, u"Bar"_s, u"--rooms"_s, u"999"_s},
         3,
         text(TextKey{"Message", "MsgNotFound"}).arg(u"Building: Main, Room No.: 999"_s)},
        {"a rename onto another type",
         {u"room-types"_s, u"rename"_s, u"--name"_s, u"Twin"_s, u"--new-name"_s, u"Double"_s},
         3,
         text(TextKey{"Message", "MsgRoomTypeExists"})},
        {"a building name with a line break",
         {u"rooms"_s, u"add"_s, u"--building"_s, u"An\nnex"_s, u"--type"_s, u"Standard"_s, u"--from"_s,
          u"101"_s},
         3,
         text(TextKey{"Message", "MsgControlChars"})},
        {"a room type the hotel does not have",
         {u"rooms"_s, u"add"_s, u"--building"_s, u"Annex"_s, u"--type"_s, u"Penthouse"_s, u"--from"_s,
          u"101"_s},
         3,
         text(TextKey{"Message", "MsgRoomTypeUnknown"})},
        {"a room type that turns its text",
         {u"room-types"_s, u"add"_s, u"--name"_s, u"Twin\u202Eelbuod"_s},
         3,
         text(TextKey{"Message", "MsgControlChars"})},
        {"a group name with a tab",
         {u"groups"_s, u"add"_s, u"--building"_s, u"Main"_s, u"--name"_s, u"Bar\tForged"_s, u"--rooms"_s,
          u"101"_s},
         3,
         text(TextKey{"Message", "MsgControlChars"})},
        {"deleting a building the hotel does not have",
         {u"rooms"_s, u"delete"_s, u"--building"_s, u"Tower"_s},
         3,
         text(TextKey{"Message", "MsgNotFound"}).arg(u"Building: Tower"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const CliRun run = cli(c.arguments, c.operatorId, c.password);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(run);
        // A failed run prints nothing on standard output, even when it explains itself on standard
        // error.
        EXPECT_EQ(run.out, QString());
        if (c.message.isEmpty())
            EXPECT_FALSE(run.err.isEmpty());
        else
            EXPECT_EQ(run.errLines(), QStringList{c.message});
    }
    // None of the runs above may change the structure tables.
    EXPECT_EQ(structure(), before);
}

TEST_P(StructureCliTest, AScriptAddsRoomsAndGroupsThatTheListingsShow)
{
    CliRun run = cli({u"--json"_s, u"rooms"_s, u"add"_s, u"--building"_s, u"Annex"_s, u"--from"_s, u"101"_s,
                      u"--to"_s, u"103"_s, u"--type"_s, u"Standard"_s});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    QJsonObject added = run.json();
    // With Main and Garden already present, the new Annex building is expected at address 3.
    EXPECT_EQ(added[u"buildingAddress"_s].toString(), u"3"_s);
    EXPECT_TRUE(added[u"newBuilding"_s].toBool());
    EXPECT_EQ(added[u"added"_s].toArray().size(), 3);

    // The same again: nothing added, all skipped.
    run = cli({u"--json"_s, u"rooms"_s, u"add"_s, u"--building"_s, u"Annex"_s, u"--from"_s, u"101"_s,
               u"--to"_s, u"103"_s, u"--type"_s, u"Standard"_s});
    // Repeating the same range adds nothing, and all three rooms are reported as skipped.
    EXPECT_EQ(run.json()[u"added"_s].toArray().size(), 0);
    EXPECT_EQ(run.json()[u"skipped"_s].toArray().size(), 3);

    run = cli({u"groups"_s, u"add"_s, u"--building"_s, u"Annex"_s, u"--name"_s, u"Lounge"_s, u"--rooms"_s,
               u"101,102"_s});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    // The base name finds the stored group.
    run = cli({u"groups"_s, u"add"_s, u"--building"_s, u"Annex"_s, u"--name"_s, u"Lounge"_s, u"--rooms"_s,
               u"102,103"_s});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    run = cli({u"groups"_s, u"list"_s, u"--building"_s, u"Annex"_s});
    // The second add merges into the stored group instead of making another. The listing shows a
    // single Lounge(2) line holding the union of both room lists.
    EXPECT_EQ(run.outLines(), QStringList({u"Annex\tLounge(2)\t2\t101,102,103"_s}));

    // The listing as it was, now with the new building.
    run = cli({u"rooms"_s, u"--building"_s, u"Annex"_s});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    EXPECT_EQ(run.outLines().size(), 5); // heading, three rooms, summary

    // Deleting room 102 and then floor 1 leaves Annex with no rooms, and the JSON reports the
    // building removed.
    run = cli({u"rooms"_s, u"delete"_s, u"--building"_s, u"Annex"_s, u"--room"_s, u"102"_s});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    run = cli({u"--json"_s, u"rooms"_s, u"delete"_s, u"--building"_s, u"Annex"_s, u"--floor"_s, u"1"_s});
    EXPECT_TRUE(run.json()[u"buildingRemoved"_s].toBool());
    EXPECT_EQ(scalar(u"SELECT count(*) FROM building WHERE building_name='Annex'"_s).toInt(), 0);
    // Its groups went with it: nothing is left to delete.
    EXPECT_EQ(scalar(u"SELECT count(*) FROM groups WHERE building_name='Annex'"_s).toInt(), 0);
    // The group went with its building, so deleting it by its stored name is refused with exit 3.
    run = cli({u"groups"_s, u"delete"_s, u"--name"_s, u"Lounge(2)"_s});
    EXPECT_EQ(run.exitCode, 3) << ::testing::PrintToString(run);
}

FRONTDESK_ON_BOTH_BACKENDS(StructureCliTest);
