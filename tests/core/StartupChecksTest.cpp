/*
 * Tests what a desk's start checks before it runs: config values it refuses with one message
 * naming the key or the value, a stored schema version above or below kSchemaVersion, and a copied
 * installation folder that must open its own database. The fixture keeps one TestInstallation, one
 * message recorder, a fixed clock and a seeded random source across starts. start() builds a fresh
 * TDm each time, so each test edits the installation's config or database first and then starts. A
 * last test checks hasControlCharacters on entry text.
 */
#include "FixedClock.h"
#include "RecordingMessages.h"
#include "TestInstallation.h"
#include "core/Random.h"
#include "core/db/Database.h"
#include "core/db/Schema.h"
#include "core/db/TDm.h"
#include "core/ops/EntryText.h"
#include "core/settings/ConfigKeys.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
class StartupChecksTest : public ::testing::Test
{
protected:
    // Every test needs the installation to have been created; a failed setup stops the test and
    // shows the installation's own error text.
    void SetUp() override { ASSERT_TRUE(installation.ok()) << installation.error().toStdString(); }

    bool start(const QString& home)
    {
        // Assigning a new data module releases the previous one, so repeated starts in one test
        // never share a module, while messages, clock and random source carry over.
        dm = std::make_unique<TDm>(Installation(home), messages, clock, random);
        return dm->DataModuleCreate();
    }
    bool start() { return start(installation.home()); }

    TestInstallation installation;
    RecordingMessages messages;
    FixedClock clock;
    SeededRandom random{5};
    std::unique_ptr<TDm> dm;
};

void copyFolder(const QString& from, const QString& to)
{
    // Walks every file below from, hidden ones included, and rebuilds each one's relative path
    // under to.
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // mid(from.size()) keeps the part after the source root, leading slash included: from=/t/h
        // and file=/t/h/db/x.db give to + /db/x.db.
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite an existing target, so the destination must start empty;
        // an ASSERT here only returns from this helper, not from the calling test.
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
    // Each row sets one key, starts, and restores the key; shown is text that the single startup
    // message must contain, and an empty shown means the value must be accepted.
    const Case cases[] = {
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
        // The old value is kept so that every case starts from the installation's own config, not
        // from the value the previous case tried.
        const QString before = installation.config(key);
        installation.setConfig(key, QString::fromLatin1(c.value));
        messages.clear();
        const bool started = start();
        // Restored before any check, so a failing case cannot leak its value into later cases.
        installation.setConfig(key, before);
        // On an expected success, the joined messages explain any unexpected refusal.
        if (*c.shown == 0) {
            EXPECT_TRUE(started) << messages.texts().join(u'\n').toStdString();
            continue;
        }
        EXPECT_FALSE(started);
        // A refused start must raise exactly one message, so a bad value is reported once.
        ASSERT_EQ(messages.entries().size(), 1);
        EXPECT_TRUE(messages.entries()[0].text.contains(QString::fromLatin1(c.shown)))
            << messages.entries()[0].text.toStdString();
    }
    // The latency is the virtual encoder's: another backend does not use it.
    installation.setConfig(ConfigKeys::Encoder, u"lib"_s);
    installation.setConfig(ConfigKeys::SimLatencyMs, u"60000"_s);
    EXPECT_TRUE(start());
}

TEST_F(StartupChecksTest, ADatabaseOfANewerProgramIsRefusedAndKeptWhereItIs)
{
    // One above kSchemaVersion stands for a database written by a newer program; its path is then
    // written into the config explicitly.
    installation.db().exec(u"UPDATE schema_version SET version=?"_s, {kSchemaVersion + 1});
    installation.setConfig(ConfigKeys::DbasePth, installation.databasePath());
    EXPECT_FALSE(start());
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.entries()[0].text.contains(QString::number(kSchemaVersion + 1)))
        << messages.entries()[0].text.toStdString();
    // After the refusal the config still names the same database file.
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), installation.databasePath());
}

TEST_F(StartupChecksTest, AnOlderDatabaseIsUpgradedAtStart)
{
    // Without login_failures and with version 1, the database looks older; the start must recreate
    // the table empty and raise the version to kSchemaVersion.
    installation.db().exec(u"DROP TABLE login_failures"_s);
    installation.db().exec(u"UPDATE schema_version SET version=1"_s);
    ASSERT_TRUE(start()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(schemaVersion(dm->db()), kSchemaVersion);
    EXPECT_EQ(dm->db().scalar(u"SELECT count(*) FROM login_failures"_s).toInt(), 0);
}

TEST_F(StartupChecksTest, ACopiedInstallationOpensItsOwnDatabase)
{
    // The first start stores the default path, as every installation has it after its first day.
    ASSERT_TRUE(start());
    // The first start writes the relative default, which resolves against whichever home the
    // installation has.
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), u"db/dabase.db"_s);
    dm.reset();

    QTemporaryDir copy;
    // The copy includes the config, so it still holds that relative path.
    copyFolder(installation.home(), copy.path());
    ASSERT_TRUE(start(copy.path())) << messages.texts().join(u'\n').toStdString();
    // A row inserted through the copy must not appear in the original, which proves the two opened
    // different files.
    EXPECT_EQ(dm->session().databasePath, copy.path() + u"/db/dabase.db"_s);
    dm->db().exec(u"INSERT INTO T_RoomType (RoomType) VALUES ('Copy only')"_s);
    EXPECT_EQ(
        installation.db().scalar(u"SELECT count(*) FROM T_RoomType WHERE RoomType='Copy only'"_s).toInt(), 0);

    // A path typed by someone stays as typed.
    installation.setConfig(ConfigKeys::DbasePth, installation.databasePath());
    // After this start the config still holds the absolute path exactly as set.
    ASSERT_TRUE(start());
    EXPECT_EQ(installation.config(ConfigKeys::DbasePth), installation.databasePath());
}

// Letters of Latin, CJK and Arabic scripts and ordinary punctuation pass; C0 controls, DEL, the C1
// control 0x85, the line separator and bidirectional override and isolate characters are refused,
// and an empty string is not.
TEST(EntryTextTest, ControlCharactersAndDirectionOverridesAreFound)
{
    struct Case
    {
        QString text;
        bool refused;
    };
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
    // toStdString gives UTF-8 text, so the failing entry shows in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(hasControlCharacters(c.text), c.refused) << c.text.toStdString();
}
