/*
 * Starts the data module on a test installation whose settings, schema version or database file
 * have been set up to go wrong, and checks what the start reports and what it leaves behind. Each
 * test edits the installation through its own handle. Then `start` builds a fresh TDm over the
 * chosen home, sharing the fixture's recorded messages, fixed clock and seeded random, and returns
 * what DataModuleCreate returned. Recorded messages pile up across starts until a test clears
 * them, so a count of messages means something only after a clear or on a first start. The last
 * test checks the entry-text check for control and direction characters.
 */
#include "DamagedDatabase.h"
#include "FixedClock.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/EntryText.h"
#include "core/Random.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/db/TDm.h"
#include "core/settings/ConfigKeys.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Holds one test installation and the data module last started on it. Every test on this fixture
// is stopped in SetUp when its installation could not be made, with the installation's error as
// the reason.
class StartupChecksTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(installation.ok()) << installation.error().toStdString(); }

    // A new TDm replaces the one from any earlier start: the new one is built first and then the
    // old one is destroyed. A false result means the start refused the installation, and the
    // reason is in `messages`.
    bool start(const QString& home)
    {
        dm = std::make_unique<TDm>(Installation(home), messages, clock, random);
        return dm->DataModuleCreate();
    }
    // Starts the fixture's own installation; the copy test passes the copy's folder instead.
    bool start() { return start(installation.home()); }

    TestInstallation installation;
    RecordingMessages messages;
    FixedClock clock;
    SeededRandom random{5};
    std::unique_ptr<TDm> dm;
};

// Copies every file under `from`, hidden ones included, to the same relative place under `to`, and
// makes folders as needed. A failed copy fails the test but returns only from this helper, so the
// caller goes on.
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // For example, with `from` = /t/a, the file /t/a/db/dabase.db becomes `to` +
        // "/db/dabase.db".
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(file, target)) << target.toStdString();
    }
}
} // namespace

TEST_F(StartupChecksTest, CardSettingsThatCannotWorkAreReportedAtStartByName)
{
    struct Case
    {
        const char* key;
        const char* value;
        const char* shown; // empty: the start goes on
    };
    // Each case sets one setting, starts, and puts the old value back. An empty `shown` means the
    // start must succeed. Otherwise the start must fail with exactly one message holding `shown`:
    // the setting's name for the two keys, and the refused value itself for the latency.
    const Case cases[] = {
        {"MainKey", "", "MainKey"},
        {"BackupKey", "", ""},
        {"MainKey", "A3C5E7092B4", "MainKey"},
        {"MainKey", "A3C5E7092B4G", "MainKey"},
        {"BackupKey", "C71B24D8E05F00", "BackupKey"},
        {"BackupKey", "c71b24d8e05f", ""},
        {"SimLatencyMs", "60000", "60000"},
        {"SimLatencyMs", "-1", "-1"},
        {"SimLatencyMs", "fast", "fast"},
        {"SimLatencyMs", "3000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        const QString key = QString::fromLatin1(c.key);
        const QString before = installation.config(key);
        installation.setConfig(key, QString::fromLatin1(c.value));
        // Cleared so that the count below covers only this start.
        messages.clear();
        const bool started = start();
        // The old value is restored before any check, so the next case starts from the unchanged
        // installation.
        installation.setConfig(key, before);
        // A first character of zero means `shown` is the empty string.
        if (*c.shown == 0) {
            EXPECT_TRUE(started) << messages.texts().join(u'\n').toStdString();
            continue;
        }
        EXPECT_FALSE(started);
        ASSERT_EQ(messages.entries().size(), 1);
        EXPECT_TRUE(messages.entries()[0].text.contains(QString::fromLatin1(c.shown)))
            << messages.entries()[0].text.toStdString();
    }
    // The latency is the virtual encoder's: another backend does not use it.
    installation.setConfig(ConfigKeys::Encoder, u"lib"_s);
    // No restore is needed: each test gets a new fixture, and so a new installation.
    installation.setConfig(ConfigKeys::SimLatencyMs, u"60000"_s);
    EXPECT_TRUE(start());
}

// A file whose pages SQLite's quick check finds damaged is reported and not used, even when the
// statements of the start would still answer; the setting keeps naming it, for its repair.
TEST_F(StartupChecksTest, ADamagedDatabaseIsReportedAtStartAndNotUsed)
{
    // The setting is made to name the file by its full path, so the last check can see that a
    // refused start leaves it unchanged.
    installation.setConfig(ConfigKeys::DbasePth, installation.databasePath());
    damageTablePage(installation.databasePath(), u"T_RoomType"_s);
    EXPECT_FALSE(start());
    ASSERT_EQ(messages.entries().size(), 1);
    const RecordingMessages::Entry& shown = messages.entries()[0];
    EXPECT_EQ(shown.icon, MessageIcon::Error);
    // The expected text is the MsgDbDamaged template filled with the path and "@" as its second
    // argument. The part before "@" is the message up to the detail that follows, and only that
    // leading part is compared.
    EXPECT_TRUE(shown.text.startsWith(dm->text(TextKey{"Message", "MsgDbDamaged"})
                                          .arg(installation.databasePath(), u"@"_s)
                                          .section(u'@', 0, 0)))
        << shown.text.toStdString();
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), installation.databasePath());
}

TEST_F(StartupChecksTest, ADatabaseOfANewerProgramIsRefusedAndKeptWhereItIs)
{
    // Marks the database as written by the next schema version after this program's. The message
    // must quote that number.
    installation.db().exec(u"UPDATE schema_version SET version=?"_s, {kSchemaVersion + 1});
    installation.setConfig(ConfigKeys::DbasePth, installation.databasePath());
    EXPECT_FALSE(start());
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.entries()[0].text.contains(QString::number(kSchemaVersion + 1)))
        << messages.entries()[0].text.toStdString();
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), installation.databasePath());
}

TEST_F(StartupChecksTest, AnOlderDatabaseIsUpgradedAtStart)
{
    // Back to the first version as an old program left it: every later step undone, newest first.
    const QStringList undo = {
        // 12: the cards being written.
        u"DROP TABLE card_writes"_s,
        // 11: the register's indexes by lower-cased room and by room's check-in.
        u"CREATE INDEX blacklist_type_room_lower ON blacklist (Black_Type, lower(Black_RoomName))"_s,
        u"CREATE INDEX blacklist_room_checkin ON blacklist (Black_RoomName, building_name, Black_Type, CheckIn)"_s,
        // 10: the refused records by type code, time and number.
        u"DROP INDEX allopenings_refused_type"_s,
        u"CREATE INDEX allopenings_refused_time ON AllOpenings (OpeningsTm) WHERE Refused=1"_s,
        // 9: the register's index by room and issue time, which no statement reads.
        u"CREATE INDEX blacklist_room ON blacklist (Black_RoomName, Black_IssueTm)"_s,
        // 8: guest cards filed by room.
        u"DROP INDEX blacklist_door_rooms"_s,
        u"ALTER TABLE blacklist DROP COLUMN door_room"_s,
        u"CREATE INDEX blacklist_doors ON blacklist (door_building, door_floor)"_s,
        // 7: the refused records by time, every column of a card's records by card.
        u"DROP INDEX allopenings_refused_time"_s,
        u"DROP INDEX allopenings_card_all"_s,
        u"CREATE INDEX allopenings_card_time ON AllOpenings (CardNo, OpeningsTm)"_s,
        u"DROP INDEX allopenings_time_refused"_s,
        u"CREATE INDEX allopenings_time_all ON AllOpenings (OpeningsTm, BuildingName, RoomNo, CardType, "
        u"CardNo, "
        u"UserName)"_s,
        // 6: the long-history indexes, and the ones they replaced.
        u"DROP INDEX building_addr"_s,
        u"DROP INDEX room_building_room"_s,
        u"DROP INDEX room_building_order"_s,
        u"DROP INDEX room_floor_order"_s,
        u"DROP INDEX room_occupied_checkout"_s,
        u"DROP INDEX blacklist_cardno_time"_s,
        u"DROP INDEX blacklist_type_time"_s,
        u"DROP INDEX blacklist_type_room_time"_s,
        u"DROP INDEX blacklist_room_checkin"_s,
        u"DROP INDEX blacklist_type_room_lower"_s,
        u"DROP INDEX blacklist_name_lower"_s,
        u"DROP INDEX isscardrec_cardno_time"_s,
        u"DROP INDEX isscardrec_type_time"_s,
        u"DROP INDEX allopenings_time_all"_s,
        u"CREATE INDEX room_building_floor ON room (building_name, floor_name)"_s,
        u"CREATE INDEX blacklist_cardno ON blacklist (Black_CardNo)"_s,
        u"CREATE INDEX isscardrec_cardno ON IssCardRec (CardNO)"_s,
        u"CREATE INDEX allopenings_time ON AllOpenings (OpeningsTm)"_s,
        // 5: what the alerts keep.
        u"DROP INDEX allopenings_card_time"_s,
        u"DROP INDEX allopenings_refused"_s,
        u"ALTER TABLE AllOpenings DROP COLUMN TypeCode"_s,
        u"ALTER TABLE AllOpenings DROP COLUMN Refused"_s,
        u"DROP TABLE staff_periods"_s,
        u"DROP TABLE card_replacements"_s,
        // 4: the register's card contents and doors.
        u"DROP INDEX blacklist_doors"_s,
        u"ALTER TABLE blacklist DROP COLUMN card_image"_s,
        u"ALTER TABLE blacklist DROP COLUMN door_building"_s,
        u"ALTER TABLE blacklist DROP COLUMN door_floor"_s,
        // 3 and 2: the key server's tokens, the refused logins.
        u"DROP TABLE api_tokens"_s,
        u"DROP TABLE login_failures"_s,
        u"UPDATE schema_version SET version=1"_s,
    };
    // The statements run in list order, newest step first, so each undo finds the schema as the
    // step after it left it. The version goes back to 1 at the end.
    for (const QString& statement : undo)
        installation.db().exec(statement);
    // The start must replay every step up to kSchemaVersion. The table and column re-added by
    // those steps come back empty, as the two counts check.
    ASSERT_TRUE(start()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(schemaVersion(dm->db()), kSchemaVersion);
    EXPECT_EQ(dm->db().scalar(u"SELECT count(*) FROM login_failures"_s).toInt(), 0);
    EXPECT_EQ(dm->db().scalar(u"SELECT count(*) FROM blacklist WHERE card_image IS NOT NULL"_s).toInt(), 0);
}

TEST_F(StartupChecksTest, ACopiedInstallationOpensItsOwnDatabase)
{
    // The first start stores the default path, as every installation has it after its first day.
    ASSERT_TRUE(start());
    // A first start writes the relative default into the setting.
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), u"db/dabase.db"_s);
    dm.reset();

    QTemporaryDir copy;
    copyFolder(installation.home(), copy.path());
    // In the copy, the same relative setting resolves against the copy's own folder, so its
    // session opens the copy's database.
    ASSERT_TRUE(start(copy.path())) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(dm->session().databasePath, copy.path() + u"/db/dabase.db"_s);
    // A row written through the copy must not appear in the original, which shows that the two
    // starts use separate files.
    dm->db().exec(u"INSERT INTO T_RoomType (RoomType) VALUES ('Copy only')"_s);
    EXPECT_EQ(
        installation.db().scalar(u"SELECT count(*) FROM T_RoomType WHERE RoomType='Copy only'"_s).toInt(), 0);

    // A path typed by someone stays as typed.
    installation.setConfig(ConfigKeys::DbasePth, installation.databasePath());
    ASSERT_TRUE(start());
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), installation.databasePath());
}

TEST(EntryTextTest, ControlCharactersAndDirectionOverridesAreFound)
{
    struct Case
    {
        QString text;
        bool refused;
    };
    // Ordinary names in Latin, Chinese and Arabic script and the empty string pass. Newline,
    // return, tab, escape, DEL, U+0085, the line separator U+2028 and the direction controls
    // U+202E and U+2067 are flagged, alone or inside a name.
    const Case cases[] = {
        {u"Zhang Wei"_s, false},
        {u"O'Brien-Smith, Jr."_s, false},
        {u"张伟"_s, false},
        {u"محمد"_s, false},
        {u"Anna\nBerta"_s, true},
        {u"Anna\rBerta"_s, true},
        {u"Anna\tBerta"_s, true},
        {u"\x1b[31mred"_s, true},
        {QString(QChar(0x7f)), true},
        {QString(QChar(0x85)), true},
        {u"Anna"_s + QChar(0x2028), true},
        {u"Anna"_s + QChar(0x202E) + u"gninrae"_s, true},
        {u"id"_s + QChar(0x2067), true},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasControlCharacters(c.text), c.refused) << c.text.toStdString();
}
