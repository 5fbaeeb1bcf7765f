/*
 * Tests that makeInstallation builds a hotel folder (settings file, language files, database and
 * card folder) from a request, the fixture's fixed clock and seeded random source, and that TDm
 * can open the result and the administrator can log in. Each test calls make(), which fills an
 * InstallationRequest for the fixture's home folder, then reads the result back through TMyXml and
 * Database::open. The refusal and failure tests compare snapshot() of the folder before and after
 * a run to show that nothing changed or was left behind. Operator passwords are read only from the
 * report's lines, through reportedPassword().
 */
#include "core/ops/desk/InstallationMaker.h"
#include "FixedClock.h"
#include "RecordingMessages.h"
#include "core/Random.h"
#include "core/db/Database.h"
#include "core/db/PasswordHash.h"
#include "core/db/Schema.h"
#include "core/db/TDm.h"
#include "core/db/YesNo.h"
#include "core/ops/operators/Login.h"
#include "core/settings/ConfigKeys.h"
#include "core/settings/TMyXml.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// Every file below a folder with its content, to prove a refused or failed run changed nothing.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    // Keys are paths relative to the folder, so two snapshots of the same folder compare equal
    // only when the same entries hold the same bytes.
    QMap<QString, QByteArray> files;
    // Hidden entries count too, so a dot-file left behind by a failed run would show up as a
    // difference.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // Entries that cannot be opened for reading, such as folders, are recorded as "<dir>", so
        // an empty folder is still an entry.
        files.insert(QDir(folder).relativeFilePath(path),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : "<dir>");
    }
    return files;
}

void writeFile(const QString& path, const QByteArray& content)
{
    // Parent folders are made first, so a file such as db/dabase.db can be planted in a home
    // folder that does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT here returns only from this helper, not from the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The password the report gives for an operator, from its one line that names it.
QString reportedPassword(const InstallationReport& report, const QString& operatorId)
{
    // For id "1" the pattern starts with "Operator 1 " including the space, so a line for operator
    // 10 does not match; group 1 captures the run of non-space characters after "password " at the
    // end of the line.
    const QRegularExpression line(u"^Operator %1 .*password (\\S+)$"_s.arg(operatorId));
    for (const QString& text : report.lines) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            return match.captured(1);
    }
    // Empty when no line names the operator, which is the expected result for a password the
    // caller supplied.
    return {};
}

QStringList builtInLanguages()
{
    QStringList names;
    // File names come sorted by name, and chopped(4) drops ".xml", so "English.xml" gives
    // "English"; the settings file's LangList must equal this list in this order.
    for (const QString& file : QDir(u":/install/Lang"_s).entryList({u"*.xml"_s}, QDir::Files, QDir::Name))
        names.append(file.chopped(4));
    return names;
}

class InstallationMakerTest : public ::testing::Test
{
protected:
    // By default this asks for a plain hotel with an empty administrator password, so the maker
    // generates one and lists it in the report.
    InstallationReport make(bool demo = false, const QString& adminPassword = {})
    {
        InstallationRequest request;
        request.home = home;
        request.demo = demo;
        request.adminPassword = adminPassword;
        return makeInstallation(request, clock, random);
    }

    // Every test finds the database at this path, spelled "dabase.db".
    std::unique_ptr<Database> openDatabase() const { return Database::open(home + u"/db/dabase.db"_s); }

    QTemporaryDir dir;
    // Initialised after dir because members are initialised in declaration order; the hotel folder
    // under it does not exist until the maker creates it.
    QString home = dir.path() + u"/hotel"_s;
    FixedClock clock;
    // A fixed seed makes the generated passwords the same on every run.
    SeededRandom random{42};
};
} // namespace

TEST_F(InstallationMakerTest, MakesACompleteFolder)
{
    const InstallationReport report = make();
    ASSERT_TRUE(report.ok) << report.error.toStdString();

    auto config = TMyXml::Create(home + u"/config.xml"_s, false);
    ASSERT_TRUE(config);
    const struct
    {
        QString key;
        QString value;
    } keys[] = {
        {ConfigKeys::DefaultLang, u"English"_s},
        {ConfigKeys::DateFormat, u"yyyy-mm-dd"_s},
        {ConfigKeys::DbasePth, u""_s},
        {ConfigKeys::CheckOutTime, u"12:00"_s},
        {ConfigKeys::HotelNm, u""_s},
        {ConfigKeys::DefBuildNm, u""_s},
        {ConfigKeys::ShowStatus, u"1"_s},
        {ConfigKeys::AutoCloseRD, u"0"_s},
        {ConfigKeys::AutoCloseShowData, u"0"_s},
        {ConfigKeys::Ver, u"0.1.0"_s},
        {ConfigKeys::Encoder, u"sim"_s},
        {ConfigKeys::SimStore, u""_s},
        {ConfigKeys::SimLatencyMs, u"0"_s},
        {ConfigKeys::EncoderLib, u""_s},
        {ConfigKeys::MainKey, u"A3C5E7092B4D"_s},
        {ConfigKeys::BackupKey, u"C71B24D8E05F"_s},
        {ConfigKeys::NightFrom, u"22:00"_s},
        {ConfigKeys::NightTo, u"06:00"_s},
    };
    // Reading the raw text shows that an element exists even when its value is empty, which an
    // empty GetXmlText result alone would not show.
    const QByteArray configText = snapshot(home).value(u"config.xml"_s);
    for (const auto& k : keys) {
        SCOPED_TRACE(k.key.toStdString());
        // Present as an element even when empty, so that nobody has to guess a key's name.
        EXPECT_TRUE(configText.contains("<" + k.key.toUtf8())) << configText.constData();
        EXPECT_EQ(config->GetXmlText({}, k.key), k.value);
    }
    EXPECT_EQ(config->GetXmlList({}, ConfigKeys::LangList), builtInLanguages());
    for (const QString& language : builtInLanguages())
        EXPECT_TRUE(TMyXml::Create(home + u"/Lang/"_s + language + u".xml"_s, true))
            << language.toStdString();

    const QFileInfo database(home + u"/db/dabase.db"_s);
    ASSERT_TRUE(database.isFile());
    // Masking away the owner and user read and write bits must leave nothing, so any group, other
    // or execute permission fails the check.
    EXPECT_EQ(database.permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(home + u"/cards"_s).isDir());
    EXPECT_TRUE(QDir(home + u"/cards"_s).isEmpty());

    auto db = openDatabase();
    ASSERT_TRUE(db);
    EXPECT_EQ(schemaVersion(*db), kSchemaVersion);
    EXPECT_EQ(db->scalar(u"SELECT auth_code FROM syspar"_s).toString(), u"ffffff"_s);
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM build"_s).toInt(), 16);
    // A plain installation has no rooms and only the administrator among its operators.
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM room"_s).toInt(), 0);
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM staff"_s).toInt(), 1);

    const QString password = reportedPassword(report, u"1"_s);
    // The generated password has 12 characters and appears exactly once in the whole report, in
    // its own line.
    ASSERT_EQ(password.size(), 12);
    EXPECT_EQ(report.lines.join(u'\n').count(password), 1);
    QSqlQuery admin =
        db->exec(u"SELECT staff_name, staff_code, staff_passwrd FROM staff WHERE staff_ID='1'"_s);
    ASSERT_TRUE(admin.next());
    EXPECT_EQ(admin.value(1).toString(), u"001"_s);
    // The stored value verifies against the password but does not contain its text, so only a hash
    // is kept.
    EXPECT_TRUE(verifyPassword(admin.value(2).toString(), password));
    EXPECT_FALSE(admin.value(2).toString().contains(password));
    QSqlQuery permission = db->exec(u"SELECT * FROM permission WHERE staff_ID='1'"_s);
    ASSERT_TRUE(permission.next());
    EXPECT_EQ(permission.value(u"staff_Name"_s).toString(), admin.value(0).toString());
    for (int f = 1; f <= 14; ++f)
        EXPECT_TRUE(yesNoIsTrue(permission.value(u"F%1"_s.arg(f)))) << "F" << f;
    EXPECT_FALSE(permission.next());
}

TEST_F(InstallationMakerTest, TheMadeFolderStartsAndTheAdministratorLogsIn)
{
    // The login below succeeds with "given pass" without its surrounding spaces, so the maker
    // trims the password before hashing it.
    const InstallationReport report = make(false, u"  given pass  "_s);
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    // A password given by the caller is known to the caller and is not repeated.
    EXPECT_FALSE(report.lines.join(u'\n').contains(u"given pass"_s));

    RecordingMessages messages;
    TDm dm(Installation(home), messages, clock, random);
    // The messages collected by the data module explain why it failed to start.
    ASSERT_TRUE(dm.DataModuleCreate()) << messages.texts().join(u'\n').toStdString();
    EXPECT_FALSE(loginOperator(dm, u"1"_s, u"wrong"_s));
    EXPECT_TRUE(loginOperator(dm, u"1"_s, u"given pass"_s));
    EXPECT_TRUE(dm.Get_permissionFS(u"F1"_s));
    EXPECT_TRUE(dm.Get_permissionFS(u"F14"_s));
}

// A hotel's installation keeps the cost that slows a guesser down; the tests' installations ask for
// the least, and their operators still log in.
TEST_F(InstallationMakerTest, TheOperatorsPasswordsAreHashedAtTheCostAsked)
{
    const struct
    {
        const char* title;
        std::optional<PasswordCost> cost; // none: the request as a program makes it
        QString form;
    } cases[] = {
        {"as a program asks", std::nullopt, u"$argon2id$v=19$m=65536,t=2,p=1$"_s},
        {"the least", PasswordCost::Minimum, u"$argon2id$v=19$m=8,t=1,p=1$"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const QTemporaryDir folder;
        InstallationRequest request;
        request.home = folder.path() + u"/hotel"_s;
        request.demo = true;
        request.adminPassword = u"cost-test-pass"_s;
        if (c.cost)
            request.passwordCost = *c.cost;
        const InstallationReport report = makeInstallation(request, clock, random);
        ASSERT_TRUE(report.ok) << report.error.toStdString();
        RecordingMessages messages;
        TDm dm(Installation(request.home), messages, clock, random);
        ASSERT_TRUE(dm.DataModuleCreate()) << messages.texts().join(u'\n').toStdString();
        QSqlQuery hashes = dm.db().exec(u"SELECT staff_passwrd FROM staff ORDER BY staff_ID"_s);
        int operators = 0;
        while (hashes.next()) {
            ++operators;
            EXPECT_TRUE(hashes.value(0).toString().startsWith(c.form))
                << hashes.value(0).toString().toStdString();
        }
        // A demo installation has exactly two operators: the administrator and the reception.
        EXPECT_EQ(operators, 2);
        EXPECT_TRUE(loginOperator(dm, u"1"_s, u"cost-test-pass"_s));
    }
}

TEST_F(InstallationMakerTest, TheDemoHotelIsASmallConsistentHotel)
{
    const InstallationReport report = make(true);
    ASSERT_TRUE(report.ok) << report.error.toStdString();
    auto config = TMyXml::Create(home + u"/config.xml"_s, false);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->GetXmlText({}, ConfigKeys::DefBuildNm), u"Main"_s);
    EXPECT_FALSE(config->GetXmlText({}, ConfigKeys::HotelNm).isEmpty());

    auto db = openDatabase();
    ASSERT_TRUE(db);
    // The demo hotel has two buildings with different addresses, six floors and 60 rooms, all with
    // state 1 and none assigned to a group.
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM building"_s).toInt(), 2);
    EXPECT_EQ(db->scalar(u"SELECT count(DISTINCT building_addr) FROM building"_s).toInt(), 2);
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM floor"_s).toInt(), 6);
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM room"_s).toInt(), 60);
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM room WHERE room_sta<>1"_s).toInt(), 0);
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM room WHERE assign_group<>'False'"_s).toInt(), 0);

    QSqlQuery floors = db->exec(u"SELECT floor_name, floor_addr FROM floor"_s);
    // A floor's address is its number modulo 256, so floor "3" has address 3.
    while (floors.next())
        EXPECT_EQ(floors.value(1).toInt(), floors.value(0).toInt() % 256);

    const QStringList types = [&] {
        QStringList list;
        QSqlQuery q = db->exec(u"SELECT RoomType FROM T_RoomType"_s);
        while (q.next())
            list.append(q.value(0).toString());
        return list;
    }();
    EXPECT_GE(types.size(), 2);

    // Every room as the settings window would have stored it: its floor and building exist, its
    // address is the last two digits of its number, unique on its floor, and its id is unique.
    QSet<QString> ids;
    QSet<QString> doors;
    int suites = 0;
    QSqlQuery rooms =
        db->exec(u"SELECT r.id, r.building_name, r.floor_name, r.room_name, r.room_addr, r.roomtype, "
                 u"r.roomtypeA, r.subroom, f.floor_addr FROM room r JOIN floor f "
                 u"ON f.building_name = r.building_name AND f.floor_name = r.floor_name"_s);
    int joined = 0;
    while (rooms.next()) {
        ++joined;
        const QString name = rooms.value(3).toString();
        SCOPED_TRACE(name.toStdString());
        // For room "101" on floor "1" the address must be "01", and the name must begin with the
        // floor's name.
        EXPECT_EQ(rooms.value(4).toString(), name.right(2));
        EXPECT_TRUE(name.startsWith(rooms.value(2).toString()));
        EXPECT_FALSE(ids.contains(rooms.value(0).toString()));
        ids.insert(rooms.value(0).toString());
        // The physical door is building, floor address and room address; no two rooms may share
        // one.
        const QString door =
            rooms.value(1).toString() + u'|' + rooms.value(8).toString() + u'|' + rooms.value(4).toString();
        EXPECT_FALSE(doors.contains(door));
        doors.insert(door);
        // A suite is marked in roomtypeA; its roomtype is not a listed type and it names subrooms,
        // while an ordinary room has a listed type and no subrooms.
        const bool suite = yesNoIsTrue(rooms.value(6));
        if (suite) {
            ++suites;
            EXPECT_FALSE(types.contains(rooms.value(5).toString()));
            EXPECT_FALSE(rooms.value(7).toString().isEmpty());
        } else {
            EXPECT_TRUE(types.contains(rooms.value(5).toString()));
            EXPECT_TRUE(rooms.value(7).toString().isEmpty());
        }
    }
    // All 60 rooms came through the join, so each one has its floor in its building.
    EXPECT_EQ(joined, 60);
    EXPECT_GE(suites, 2);
    // The settings window recognises a suite by the language's suite entry, so the rooms hold it.
    auto english = TMyXml::Create(home + u"/Lang/English.xml"_s, true);
    ASSERT_TRUE(english);
    // The number of rooms whose roomtype is the English suite entry must equal the number of
    // suites counted above.
    EXPECT_EQ(db->scalar(u"SELECT count(*) FROM room WHERE roomtype=?"_s,
                         {english->GetXmlText(u"RadioButton"_s, u"RadioButton17"_s)})
                  .toInt(),
              suites);

    QSqlQuery group = db->exec(u"SELECT DISTINCT building_name, group_name, group_addr FROM groups"_s);
    ASSERT_TRUE(group.next());
    // The group name is its text before the first "(" followed by its address in parentheses, so a
    // group named "Wing(3)" with address 3 passes.
    EXPECT_EQ(group.value(1).toString(),
              group.value(1).toString().section(u'(', 0, 0) + u'(' + group.value(2).toString() + u')');
    // Only one distinct building, name and address triple exists, so the demo has exactly one
    // group.
    EXPECT_FALSE(group.next());
    // No group row names a room that is missing from its building.
    EXPECT_EQ(
        db->scalar(u"SELECT count(*) FROM groups g LEFT JOIN room r ON r.building_name = g.building_name "
                   u"AND r.room_name = g.group_room WHERE r.room_name IS NULL"_s)
            .toInt(),
        0);

    const QString admin = reportedPassword(report, u"1"_s);
    const QString reception = reportedPassword(report, u"2"_s);
    ASSERT_FALSE(reception.isEmpty());
    EXPECT_NE(admin, reception);
    EXPECT_TRUE(verifyPassword(db->scalar(u"SELECT staff_passwrd FROM staff WHERE staff_ID='2'"_s).toString(),
                               reception));
    QSqlQuery permission = db->exec(u"SELECT * FROM permission WHERE staff_ID='2'"_s);
    ASSERT_TRUE(permission.next());
    EXPECT_FALSE(yesNoIsTrue(permission.value(u"F1"_s))) << "the reception must not open the settings";
    EXPECT_FALSE(yesNoIsTrue(permission.value(u"F7"_s))) << "the reception must not change permissions";
    EXPECT_TRUE(yesNoIsTrue(permission.value(u"F2"_s))) << "the reception writes guest cards";
}

TEST_F(InstallationMakerTest, AnExistingInstallationIsNeverTouched)
{
    // Any one of these files on its own makes the folder count as an existing installation.
    for (const QString& existing : {u"config.xml"_s, u"db/dabase.db"_s, u"Lang/English.xml"_s}) {
        SCOPED_TRACE(existing.toStdString());
        // The folder is cleared on each pass so that only the one planted file is present.
        QDir(home).removeRecursively();
        writeFile(home + u'/' + existing, "keep me");
        const QMap<QString, QByteArray> before = snapshot(home);

        const InstallationReport report = make(true);
        EXPECT_FALSE(report.ok);
        // The error names the file that was found, and no password lines are produced.
        EXPECT_TRUE(report.error.contains(existing)) << report.error.toStdString();
        EXPECT_TRUE(report.lines.isEmpty());
        EXPECT_EQ(snapshot(home), before);
    }
}

TEST_F(InstallationMakerTest, AFailurePartWayRemovesWhatWasMade)
{
    // A file where the card folder must go stops the making after the database was written.
    writeFile(home + u"/cards"_s, "not a folder");
    // An unrelated file already in the folder must survive the cleanup.
    writeFile(home + u"/frontdesk"_s, "the program");
    const QMap<QString, QByteArray> before = snapshot(home);

    const InstallationReport report = make(true);
    EXPECT_FALSE(report.ok);
    EXPECT_FALSE(report.error.isEmpty());
    EXPECT_TRUE(report.lines.isEmpty()) << "no password of an installation that does not exist";
    // An equal snapshot shows that what was made is removed and what was there before is kept.
    EXPECT_EQ(snapshot(home), before);
}

TEST_F(InstallationMakerTest, RefusesAnEmptyFolderName)
{
    // A name made only of spaces counts as empty.
    home = u"  "_s;
    const InstallationReport report = make();
    EXPECT_FALSE(report.ok);
    EXPECT_FALSE(report.error.isEmpty());
}

TEST_F(InstallationMakerTest, AnAdministratorPasswordShorterThanEightCharactersIsRefusedBeforeAnythingIsMade)
{
    // With its spaces dropped, " 1234567 " has 7 characters and is refused, and the folder stays
    // empty; "12345678" has exactly 8 and is accepted.
    const InstallationReport shortOne = make(false, u" 1234567 "_s);
    EXPECT_FALSE(shortOne.ok);
    EXPECT_TRUE(shortOne.error.contains(u"8"_s)) << shortOne.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home + u"/config.xml"_s));
    EXPECT_TRUE(make(false, u"12345678"_s).ok);
}

TEST(GeneratedPassword, IsTwelveUnambiguousCharactersAndDiffersEachTime)
{
    SeededRandom random(1);
    QSet<QString> seen;
    // From seed 1, 200 passwords are drawn; each must be 12 ASCII letters or digits, none of them
    // from "0Oo1lI", and all 200 must differ.
    for (int i = 0; i < 200; ++i) {
        const QString password = generatePassword(random);
        ASSERT_EQ(password.size(), 12);
        for (const QChar c : password) {
            EXPECT_TRUE(c.isLetterOrNumber() && c.unicode() < 128) << password.toStdString();
            EXPECT_FALSE(u"0Oo1lI"_s.contains(c)) << password.toStdString();
        }
        seen.insert(password);
    }
    EXPECT_EQ(seen.size(), 200);
}
