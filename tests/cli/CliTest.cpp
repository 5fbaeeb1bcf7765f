/*
 * Runs the frontdesk-cli executable end to end through CliFixture, each test giving command lines
 * to a test installation with its virtual encoder and checking exit code, standard output and
 * error, the card's bytes and database rows. The exit codes sort the outcomes: 0 success, 2 wrong
 * usage, 3 a refusal with the window's text, 4 a card or encoder failure, 5 a database or
 * installation failure. state() snapshots the card and the guest rows, so tests show that a
 * failing command changed nothing. Other tests set two processes against the encoder lock, type a
 * password into a pseudo-terminal, and check that the shipped build ignores the test clock.
 */
#include "CliFixture.h"
#include "DamagedDatabase.h"
#include "core/card/EncoderLock.h"
#include "core/settings/ConfigKeys.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLockFile>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// Adds a guest-card command line shared by several tests and two helpers that read the
// installation's state.
class CliTest : public CliFixture
{
protected:
    // The apostrophe in the name and the percent sign in the identity number show up verbatim in
    // the listings and the log below, so neither is quoted away or taken as a format.
    const QStringList guestCard{u"guest-card"_s, u"new"_s,    u"--building"_s, u"Main"_s,
                                u"--rooms"_s,    u"101"_s,    u"--name"_s,     u"Ann O'Hara"_s,
                                u"--id"_s,       u"P-100%"_s, u"--nights"_s,   u"2"_s};
    // The table name is put straight into the SQL text, so only literal table names from these
    // tests pass through here.
    int count(const char* table)
    {
        return scalar(u"SELECT count(*) FROM %1"_s.arg(QLatin1String(table))).toInt();
    }
    // The card on the encoder, and the rows a card command may change, to show that nothing changed.
    QString state() { return QString::fromLatin1(card().toHex()) + u'\n' + guestRows(db(), false); }
};
} // namespace

// Issues a card, reads it, lists the rooms and the register, clears the card and checks the issue
// log, all while the desk's single-instance lock is held.
TEST_P(CliTest, AGuestCardIsIssuedReadListedAndClearedWhileTheDeskIsOpen)
{
    // The desk holds its single-instance lock; the command line does not ask for it.
    QLockFile desk(runtime.path() + u"/Tavrinel.lock"_s);
    // Held by the test until it ends; every command below must succeed while it is held.
    ASSERT_TRUE(desk.tryLock(0));
    // Before the first card, the hotel's code is still the initial value; the check after the
    // issue relies on it.
    ASSERT_EQ(scalar(u"SELECT auth_code FROM syspar"_s).toString(), u"ffffff"_s);

    // Uses the fixture's defaults: operator 1, the administrator's password and the fixed clock.
    const CliRun issued = cli(guestCard);
    ASSERT_EQ(issued.exitCode, 0) << ::testing::PrintToString(issued);
    // After one issue the register holds one row, so the card number is read from there.
    const QString number = scalar(u"SELECT Black_CardNo FROM blacklist"_s).toString();
    // Two lines on success: the success message, then the card-number label with the number.
    EXPECT_EQ(issued.outLines(), QStringList({text(TextKey{"Message", "Msg5"}),
                                              text(TextKey{"label", "lb19"}) + u':' + number}));
    // Success writes nothing to standard error.
    EXPECT_EQ(issued.err, QString());
    // The hotel's code was generated before the card was written, and the card carries it.
    const QString code = scalar(u"SELECT auth_code FROM syspar"_s).toString();
    // Issuing replaced the initial code with a generated one.
    EXPECT_NE(code, u"ffffff"_s);
    // Block 52 starts at byte 832 (52 × 16). The hex of its first three bytes gives six digits,
    // which must equal the stored code.
    EXPECT_EQ(QString::fromLatin1(card().mid(52 * 16, 3).toHex()), code);

    const CliRun read = cli({u"read-card"_s});
    ASSERT_EQ(read.exitCode, 0) << ::testing::PrintToString(read);
    const QStringList lines = read.outLines();
    // The first line of the read names the card's type.
    EXPECT_EQ(lines.value(0), text(TextKey{"label", "lb17"}) + u':' + text(TextKey{"Menu", "m2"}));
    EXPECT_TRUE(lines.contains(text(TextKey{"label", "lb1"}) + u":101"_s)) << lines.join(u'\n').toStdString();
    // Either separator is accepted, since the date's display depends on the installation's date
    // format.
    EXPECT_TRUE(lines.contains(text(TextKey{"label", "lb5"}) + u":2024/05/12 12:00:00"_s) ||
                lines.contains(text(TextKey{"label", "lb5"}) + u":2024-05-12 12:00:00"_s))
        << lines.join(u'\n').toStdString();

    // Floor 1 of Main lists twelve lines: the heading, its ten rooms and the summary.
    const CliRun rooms = cli({u"rooms"_s, u"--building"_s, u"Main"_s, u"--floor"_s, u"1"_s});
    ASSERT_EQ(rooms.exitCode, 0) << ::testing::PrintToString(rooms);
    // The count of lines checks that exactly ten rooms are listed, one per room, with no extra
    // lines.
    EXPECT_EQ(rooms.outLines().size(), 12); // heading, ten rooms, summary
    EXPECT_TRUE(
        rooms.outLines().contains(u"Main\t101\t1\tStandard\tOccupied\tAnn O'Hara\t2024-05-12 12:00:00"_s))
        << rooms.out.toStdString();
    EXPECT_EQ(rooms.outLines().last(), u"Rooms:10   Occupied:1   Vacant:9"_s);
    // Without --building, the floor is taken in every building: twenty rooms, with the one
    // occupied room still counted once.
    const CliRun everyFirstFloor = cli({u"rooms"_s, u"--floor"_s, u"1"_s});
    ASSERT_EQ(everyFirstFloor.exitCode, 0) << ::testing::PrintToString(everyFirstFloor);
    EXPECT_EQ(everyFirstFloor.outLines().last(), u"Rooms:20   Occupied:1   Vacant:19"_s);

    // Filtered to room 101: the heading and the one card.
    const CliRun listed = cli({u"blacklist"_s, u"--room"_s, u"101"_s});
    ASSERT_EQ(listed.exitCode, 0) << ::testing::PrintToString(listed);
    ASSERT_EQ(listed.outLines().size(), 2);
    EXPECT_TRUE(listed.outLines()[1].startsWith(u"Main\t101\tP-100%\tAnn O'Hara\tGuest card\t"_s + number))
        << listed.out.toStdString();

    // Clearing empties the register, sets room 101's status back and zeroes the card's data.
    const CliRun cleared = cli({u"clear-card"_s});
    ASSERT_EQ(cleared.exitCode, 0) << ::testing::PrintToString(cleared);
    EXPECT_EQ(cleared.outLines(), QStringList{text(TextKey{"Message", "Msg23"})});
    // The register is empty once the card is cleared.
    EXPECT_EQ(count("blacklist"), 0);
    // Status 1 is the value the encoder-failure test counts as unoccupied.
    EXPECT_EQ(scalar(u"SELECT room_sta FROM room WHERE building_name='Main' AND room_name='101'"_s).toInt(),
              1);
    // The 44 bytes from byte 832 on are zeroed.
    EXPECT_EQ(card().mid(52 * 16, 44), QByteArray(44, '\0'));

    // The issue log keeps the card after it was cleared.
    const CliRun log = cli({u"issue-log"_s});
    // The heading and one record, kept though the card was cleared.
    ASSERT_EQ(log.exitCode, 0) << ::testing::PrintToString(log);
    ASSERT_EQ(log.outLines().size(), 2);
    // The issue time and the check-in are both the fixed clock's 14:30:15; two nights from the
    // 10th end at the 12th, 12:00.
    EXPECT_EQ(log.outLines()[1],
              u"Guest card\t101\t%1\t2024-05-10 14:30:15\tAdministrator\tAnn O'Hara\tP-100%\t"
              u"2024-05-10 14:30:15\t2024-05-12 12:00:00"_s.arg(number));
}

// With --json, each command prints one parseable document whose ok, exitCode and named field agree
// with the run.
TEST_P(CliTest, EveryCommandAnswersWithOneJsonDocument)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        const char* field; // a field the document must hold
    };
    // Run in order on shared state: the first case issues the card the later ones read, list and
    // clear.
    const Case cases[] = {
        {guestCard + QStringList{u"--vip"_s, u"1,3"_s}, 0, "cardNumber"},
        {{u"read-card"_s}, 0, "lines"},
        {{u"rooms"_s}, 0, "rooms"},
        {{u"blacklist"_s, u"--type"_s, u"Guest card"_s}, 0, "cards"},
        {{u"issue-log"_s, u"--from"_s, u"2024-05-10"_s, u"--to"_s, u"2024-05-10"_s}, 0, "records"},
        {{u"clear-card"_s}, 0, "cleared"},
        {{u"rooms"_s, u"--floor"_s, u"1"_s}, 0, "rooms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CliRun run = cli(QStringList{u"--json"_s} + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(run);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
        // One object per command, whatever the command.
        const QJsonObject object = document.object();
        // ok must be true exactly when the exit code is 0.
        EXPECT_EQ(object.value(u"ok"_s).toBool(), c.exitCode == 0);
        // The default of -1 makes a missing exitCode field fail instead of reading as 0.
        EXPECT_EQ(object.value(u"exitCode"_s).toInt(-1), c.exitCode);
        // Each command names its own field, so a document of the wrong command fails here.
        EXPECT_TRUE(object.contains(QLatin1String(c.field))) << run.out.toStdString();
    }
    // The guest card, as the documents tell it.
    const QJsonObject rooms = cli({u"--json"_s, u"rooms"_s, u"--building"_s, u"Main"_s}).json();
    // Main has forty rooms, and the card was cleared by the case before.
    EXPECT_EQ(rooms.value(u"total"_s).toInt(), 40);
    EXPECT_EQ(rooms.value(u"occupied"_s).toInt(), 0) << "cleared again";
    const QJsonArray records = cli({u"--json"_s, u"issue-log"_s}).json().value(u"records"_s).toArray();
    // The cleared card stays in the log as its only record.
    ASSERT_EQ(records.size(), 1);
    // JSON times are written in ISO form with a "T", unlike the plain output.
    EXPECT_EQ(records[0].toObject().value(u"checkOut"_s).toString(), u"2024-05-12T12:00:00"_s);
    // The identity number is kept as typed, percent sign included.
    EXPECT_EQ(records[0].toObject().value(u"userId"_s).toString(), u"P-100%"_s);
}

// Every malformed invocation ends with code 2, prints nothing on standard output and something on
// standard error, and leaves card and rows untouched.
TEST_P(CliTest, WrongUsageEndsWithCode2AndTouchesNothing)
{
    // The state before the first case; only compared after the last, so all the cases are checked
    // together.
    const QString before = state();
    struct Case
    {
        const char* title;
        QStringList arguments;
        // Defaults for most cases; the last two cases override them.
        QString operatorId = u"1"_s;
        // The administrator's password, so a case fails only by its arguments unless it sets
        // another.
        QString password = QString::fromLatin1(TestInstallation::kAdminPassword);
    };
    const QStringList room{u"--building"_s, u"Main"_s, u"--rooms"_s, u"101"_s,
                           u"--name"_s,     u"A"_s,    u"--id"_s,    u"1"_s};
    const QStringList card = QStringList{u"guest-card"_s, u"new"_s} + room;
    // The misspellings must not be matched loosely to a real command. The last two cases give no
    // operator, then no password. QProcess gives the program no terminal, so it cannot ask for the
    // password and must stop.
    const Case cases[] = {
        {"no command", {}},
        {"an unknown command", {u"open-door"_s}},
        // Misspelt, none of them may fall through to a listing.
        {"a command with an underscore", {u"issue_log"_s}},
        {"a command in capitals", {u"ISSUE-LOG"_s}},
        {"an empty command", {QString()}},
        {"an option the command does not take", {u"read-card"_s, u"--rooms"_s, u"101"_s}},
        {"an option without its value", {u"issue-log"_s, u"--from"_s}},
        {"an option given twice", {u"rooms"_s, u"--building"_s, u"Main"_s, u"--building"_s, u"Garden"_s}},
        {"a guest card that is neither new nor duplicate",
         QStringList{u"guest-card"_s, u"lost"_s} + room + QStringList{u"--nights"_s, u"1"_s}},
        {"a guest card without its stay", card},
        {"nights and a check-out together",
         card + QStringList{u"--nights"_s, u"1"_s, u"--checkout"_s, u"2024-05-12 12:00"_s}},
        {"negative nights", card + QStringList{u"--nights"_s, u"-1"_s}},
        {"a check-out in another pattern", card + QStringList{u"--checkout"_s, u"12.05.2024 12:00"_s}},
        {"a VIP option 9", card + QStringList{u"--nights"_s, u"1"_s, u"--vip"_s, u"1,9"_s}},
        {"a sub-room E", card + QStringList{u"--nights"_s, u"1"_s, u"--subroom"_s, u"E"_s}},
        {"a sub-room for a room that is no suite",
         card + QStringList{u"--nights"_s, u"1"_s, u"--subroom"_s, u"A"_s}},
        {"an elevator floor 65", card + QStringList{u"--nights"_s, u"1"_s, u"--floors"_s, u"65"_s}},
        {"the room's own floor for the elevator",
         card + QStringList{u"--nights"_s, u"1"_s, u"--floors"_s, u"1"_s}},
        {"an empty room in the list",
         QStringList{u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"101,,102"_s,
                     u"--name"_s, u"A"_s, u"--id"_s, u"1"_s, u"--nights"_s, u"1"_s}},
        {"a replacement for a duplicate",
         QStringList{u"guest-card"_s, u"duplicate"_s} + room +
             QStringList{u"--nights"_s, u"1"_s, u"--replace"_s, u"123456"_s}},
        {"a lost card number that is not six digits",
         card + QStringList{u"--nights"_s, u"1"_s, u"--replace"_s, u"12345"_s}},
        {"a day in another pattern", {u"issue-log"_s, u"--from"_s, u"10.05.2024"_s}},
        {"a room with a staff card type",
         {u"blacklist"_s, u"--type"_s, u"Master card"_s, u"--room"_s, u"101"_s}},
        {"no operator", {u"rooms"_s}, QString()},
        {"no password and no terminal", {u"rooms"_s}, u"1"_s, QString()},
    };
    // Every case runs with the same fixture state, since none may change anything.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const CliRun run = cli(c.arguments, c.operatorId, c.password);
        // Code 2 for every case, whatever part of the command line is wrong.
        EXPECT_EQ(run.exitCode, 2) << ::testing::PrintToString(run);
        // Nothing at all on standard output, so a script reading it sees no partial answer.
        EXPECT_EQ(run.out, QString());
        // Standard error must say something, though its text is not checked here.
        EXPECT_FALSE(run.err.isEmpty());
    }
    // One comparison after all the cases: none of them changed the card or the rows.
    EXPECT_EQ(state(), before);
}

// Refusals end with code 3 and print exactly one line, the text the window would show.
TEST_P(CliTest, RefusalsEndWithCode3AndTheTextTheWindowShows)
{
    // An operator with no permissions, for the F2 and F5 refusals.
    installation.addOperator(u"7"_s, u"Night audit"_s, u"audit-pass"_s, {});
    // Has F2 and F5 but not F13, for the elevator-floor refusal.
    installation.addOperator(u"8"_s, u"Porter"_s, u"porter-pass"_s, {u"F2"_s, u"F5"_s});
    // The state before the refusals; compared after the last one.
    const QString before = state();
    const QStringList stay{u"--name"_s, u"A"_s, u"--id"_s, u"1"_s, u"--nights"_s, u"1"_s};
    // A one-night guest card for the rooms given, with any options added at the end.
    const auto card = [&stay](const QString& rooms, const QStringList& more = {}) {
        return QStringList{u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, rooms} +
               stay + more;
    };
    // Room 101 for a guest as given, with the stay as given.
    const auto guest = [](const QString& name, const QString& id, const QStringList& when) {
        // Room 101 with the guest's name and identity number as given, and the stay the caller
        // passes.
        return QStringList{u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"101"_s,
                           u"--name"_s,     name,     u"--id"_s,       id} +
               when;
    };
    // The stay used by the two control-character cases.
    const QStringList oneNight{u"--nights"_s, u"1"_s};
    struct Case
    {
        const char* title;
        QStringList arguments;
        QString operatorId;
        QString password;
        QString message;
    };
    // The administrator's password, for the cases that run as operator 1.
    const QString admin = QString::fromLatin1(TestInstallation::kAdminPassword);
    // The text every missing-permission case shows.
    const QString noPermission = text(TextKey{"Message", "Msg34"});
    // MsgNotFound holds a placeholder, filled below with the building and room the command named.
    const QString notFound = text(TextKey{"Message", "MsgNotFound"});
    // A wrong password and an unknown operator both get Msg33. The "nine rooms" case expects Msg39
    // followed by the limit in brackets. The lost-card case expects the program's own line rather
    // than a translated one.
    const Case cases[] = {
        {"a wrong password", {u"rooms"_s}, u"1"_s, u"wrong"_s, text(TextKey{"Message", "Msg33"})},
        {"an unknown operator", {u"rooms"_s}, u"99"_s, admin, text(TextKey{"Message", "Msg33"})},
        {"a guest card without F2", card(u"101"_s), u"7"_s, u"audit-pass"_s, noPermission},
        {"the rooms without F2", {u"rooms"_s}, u"7"_s, u"audit-pass"_s, noPermission},
        {"the register without F2", {u"blacklist"_s}, u"7"_s, u"audit-pass"_s, noPermission},
        {"reading without F5", {u"read-card"_s}, u"7"_s, u"audit-pass"_s, noPermission},
        {"clearing without F5", {u"clear-card"_s}, u"7"_s, u"audit-pass"_s, noPermission},
        {"elevator floors without F13", card(u"101"_s, {u"--floors"_s, u"5"_s}), u"8"_s, u"porter-pass"_s,
         noPermission},
        {"nine elevator floors", card(u"101"_s, {u"--floors"_s, u"2,3,4,5,6,7,8,9,10"_s}), u"1"_s, admin,
         text(TextKey{"Message", "Msg49"})},
        {"rooms on two floors", card(u"101,201"_s), u"1"_s, admin, text(TextKey{"Message", "Msg20"})},
        {"nine rooms", card(u"101,102,103,104,105,106,107,108,109"_s), u"1"_s, admin,
         text(TextKey{"Message", "Msg39"}) + u" [8]"_s},
        {"a room the hotel does not have", card(u"999"_s), u"1"_s, admin,
         notFound.arg(u"Building: Main, Room No.: 999"_s)},
        {"a building the hotel does not have",
         {u"rooms"_s, u"--building"_s, u"Tower"_s},
         u"1"_s,
         admin,
         notFound.arg(u"Building: Tower"_s)},
        {"a lost card that is not in circulation", card(u"101"_s, {u"--replace"_s, u"123456"_s}), u"1"_s,
         admin, u"frontdesk-cli: 123456 is not a guest card in circulation"_s},
        {"a name with a line break", guest(u"Anna\nRoom 999 vacant"_s, u"1"_s, oneNight), u"1"_s, admin,
         text(TextKey{"Message", "MsgControlChars"})},
        {"an identity number with a terminal escape", guest(u"A"_s, u"\x1b[2J1"_s, oneNight), u"1"_s, admin,
         text(TextKey{"Message", "MsgControlChars"})},
        {"a check-out already past", guest(u"A"_s, u"1"_s, {u"--checkout"_s, u"2024-05-10 14:00"_s}), u"1"_s,
         admin, text(TextKey{"Message", "MsgCheckOutPast"})},
    };
    // Every case runs with the same fixture state, since none may change anything.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const CliRun run = cli(c.arguments, c.operatorId, c.password);
        // Code 3 for every refusal, whatever its reason.
        EXPECT_EQ(run.exitCode, 3) << ::testing::PrintToString(run);
        // Exactly one line, so no driver text or second message comes with it.
        EXPECT_EQ(run.errLines(), QStringList{c.message});
        // A refused command prints nothing on standard output.
        EXPECT_EQ(run.out, QString());
    }
    // One comparison after all the refusals: none of them changed the card or the rows.
    EXPECT_EQ(state(), before);

    // The issue log needs no permission, as its menu item.
    EXPECT_EQ(cli({u"issue-log"_s}, u"7"_s, u"audit-pass"_s).exitCode, 0);
}

// Card and encoder failures end with 4: no card, a card of another hotel, and an encoder that
// cannot be reached.
TEST_P(CliTest, CardAndEncoderFailuresEndWithCode4)
{
    const QStringList guest{u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s,  u"101"_s,
                            u"--name"_s,     u"A"_s,   u"--id"_s,       u"1"_s,    u"--nights"_s, u"1"_s};
    // With the card gone, issuing, reading and clearing must each stop at the encoder.
    ASSERT_TRUE(store.remove());
    for (const QStringList& arguments : {guest, QStringList{u"read-card"_s}, QStringList{u"clear-card"_s}}) {
        // Names the command in every failure reported inside the loop body.
        SCOPED_TRACE(arguments.first().toStdString());
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.exitCode, 4) << ::testing::PrintToString(run);
        // The same single line, Msg44, for all three commands.
        EXPECT_EQ(run.errLines(), QStringList{text(TextKey{"Message", "Msg44"})});
    }
    // The failed issue left no register row.
    EXPECT_EQ(count("blacklist"), 0);
    // The failed issue left no log row.
    EXPECT_EQ(count("IssCardRec"), 0);
    // Every room still has status 1, so the failed issue marked no room.
    EXPECT_EQ(scalar(u"SELECT count(*) FROM room WHERE room_sta<>1"_s).toInt(), 0);

    // A card of another hotel is read but not listed.
    const QString foreign = store.newCard(CardKind::Classic1K, false);
    // A new card, not issued by this installation, laid on the encoder.
    ASSERT_TRUE(store.place(foreign));
    // Block 52 begins with a code other than the installation's, which is still the initial value
    // since no card was issued here.
    QByteArray block(16, '\0');
    block[0] = '\x12';
    block[1] = '\x34';
    block[2] = '\x56';
    block[3] = '\x0B'; // a clock card: one copy only
    // Blocks 52 and 54 are written straight into the store, with no command line involved.
    ASSERT_TRUE(store.setBlock(foreign, 52, block));
    ASSERT_TRUE(store.setBlock(foreign, 54, QByteArray::fromHex("00000000000000000000000001010205")));
    const CliRun other = cli({u"read-card"_s});
    // Refused with exit 4 and Msg25; nothing of the card is printed.
    EXPECT_EQ(other.exitCode, 4) << ::testing::PrintToString(other);
    EXPECT_EQ(other.errLines(), QStringList{text(TextKey{"Message", "Msg25"})});
    // Nothing on standard output, so none of the foreign card's data is shown.
    EXPECT_EQ(other.out, QString());

    // An encoder that cannot be reached.
    installation.setConfig(ConfigKeys::Encoder, u"none"_s);
    // With the encoder set to none, the read fails with Msg3 instead of Msg44.
    const CliRun closed = cli({u"read-card"_s});
    EXPECT_EQ(closed.exitCode, 4) << ::testing::PrintToString(closed);
    // One line, Msg3, for the encoder that cannot be opened.
    EXPECT_EQ(closed.errLines(), QStringList{text(TextKey{"Message", "Msg3"})});
}

// A database error mid-command ends with code 5 and rolls back every row the command had changed.
TEST_P(CliTest, ADatabaseFailureLeavesNoHalfDoneChange)
{
    // A card for two rooms, for the clear below to undo.
    ASSERT_EQ(cli({u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"101,102"_s,
                   u"--name"_s, u"A"_s, u"--id"_s, u"1"_s, u"--nights"_s, u"1"_s})
                  .exitCode,
              0);
    // guestRows with its default argument, compared after each failure below.
    const QString rows = guestRows(db());

    // Clearing: the register row goes first, then the rooms' state fails; both stay as they were.
    refuseChanges(db(), u"no_vacancy"_s, u"UPDATE OF room_sta"_s, u"room"_s, u"rooms are read-only"_s);
    // The trigger refuses the room update after the register row was deleted, and the deletion is
    // undone with it.
    const CliRun cleared = cli({u"clear-card"_s});
    // Code 5 for the database failure.
    EXPECT_EQ(cleared.exitCode, 5) << ::testing::PrintToString(cleared);
    // The driver's reason alone, on one line.
    EXPECT_EQ(cleared.errLines().size(), 1) << cleared.err.toStdString();
    // The trigger's text is the one the program prints.
    EXPECT_TRUE(cleared.err.contains(u"rooms are read-only"_s)) << cleared.err.toStdString();
    // Register, rooms and log as they were before the clear.
    EXPECT_EQ(guestRows(db()), rows);
    // Drops the trigger, so the issue below fails only at the log.
    allowChanges(db(), u"no_vacancy"_s, u"room"_s);

    // Issuing: the log refuses its row, which is made before the card is touched; the card, the
    // rooms, the register and the log stay as they were.
    refuseChanges(db(), u"no_log"_s, u"INSERT"_s, u"IssCardRec"_s, u"log is full"_s);
    // The card before the issue; since the log row comes first, the card must stay as it was.
    const QByteArray before = card();
    const CliRun issued = cli({u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"103"_s,
                               u"--name"_s, u"B"_s, u"--id"_s, u"2"_s, u"--nights"_s, u"1"_s});
    // Code 5 when the log refuses its row.
    EXPECT_EQ(issued.exitCode, 5) << ::testing::PrintToString(issued);
    // The trigger's text is the one the program prints.
    EXPECT_TRUE(issued.err.contains(u"log is full"_s)) << issued.err.toStdString();
    // Rooms, register and log as they were before the issue.
    EXPECT_EQ(guestRows(db()), rows);
    // The card was never written.
    EXPECT_EQ(card(), before);
}

// Two programs write a guest card on one encoder at the same moment. The virtual encoder's latency
// keeps the first one on the card longer than the second waits for the encoder: one card, one
// register row, and one refusal that says why.
TEST_P(CliTest, TwoProgramsOnOneEncoderWriteOneCardAndTheSecondIsRefused)
{
    {
        // A 700 ms latency keeps the first program on the card longer than the second waits for
        // the encoder.
        std::unique_ptr<TMyXml> config = TMyXml::Create(installation.path(u"config.xml"_s), false);
        // The installation's config.xml must open for the latency to be set.
        ASSERT_TRUE(config);
        // The enclosing block ends the config object's life before either program starts.
        ASSERT_TRUE(config->SetXmlText({}, ConfigKeys::SimLatencyMs, u"700"_s));
    }
    // The same guest card for a given room; the two programs differ only in the room.
    const auto issueFor = [](const QString& room) {
        return QStringList{u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s,  room,
                           u"--name"_s,     u"A"_s,   u"--id"_s,       u"1"_s,    u"--nights"_s, u"1"_s};
    };
    QProcess first;
    // Started without waiting, so the second can start while it runs.
    start(first, issueFor(u"101"_s));
    // The second starts once the first holds the encoder, whose lock is the machine's, not the user's.
    const QString device = QFileInfo(installation.path(u"cards"_s)).absoluteFilePath();
    // Derives the device name as the program does, from the absolute path of the cards folder. The
    // probe is a temporary, so when it gets the lock it lets it go at once.
    const auto held = [&device] {
        return !EncoderLock(device).tryLock(0);
    };
    // Waits in 20 ms steps until the first holds the lock or has ended.
    while (!held() && first.state() != QProcess::NotRunning)
        first.waitForFinished(20);
    // A first program that ended without ever holding the lock fails here, before any race is
    // tested.
    ASSERT_TRUE(held());
    QProcess second;
    // Started only once the lock is held, so the second finds the encoder busy.
    start(second, issueFor(u"102"_s));
    // The first is finished before the second, though both run at once.
    const CliRun written = finish(first);
    const CliRun refused = finish(second);

    // The first program wrote its card.
    EXPECT_EQ(written.exitCode, 0) << ::testing::PrintToString(written);
    // Any non-zero code: the refusal's text is what is checked.
    EXPECT_NE(refused.exitCode, 0);
    // The second says why it was refused: the encoder is busy.
    EXPECT_TRUE(refused.err.contains(text(TextKey{"Message", "MsgEncoderBusy"})))
        << ::testing::PrintToString(refused);
    // One register row.
    EXPECT_EQ(scalar(u"SELECT count(*) FROM blacklist"_s).toInt(), 1);
    // One log row: the refused program wrote nothing to either.
    EXPECT_EQ(scalar(u"SELECT count(*) FROM IssCardRec"_s).toInt(), 1);
    // The row is room 101's, so it comes from the first program.
    EXPECT_EQ(scalar(u"SELECT Black_RoomName FROM blacklist"_s).toString(), u"101"_s);
    // Block 52 starts at byte 832: the card is the first program's, with the hotel's code.
    EXPECT_EQ(card().mid(832, 3),
              QByteArray::fromHex(scalar(u"SELECT auth_code FROM syspar"_s).toString().toLatin1()));
}

// On a terminal, the program asks for the password and does not echo what is typed.
TEST_P(CliTest, OnATerminalThePasswordIsAskedForAndNotShown)
{
    // Everything the child needs is made before the fork: after it, only exec.
    const std::string exe = FRONTDESK_CLI_EXE;
    // Made before the fork, as are the strings below.
    const std::string home = installation.home().toStdString();
    // The fixed clock and seed the tests use, and a short PATH.
    std::vector<std::string> environment{"FRONTDESK_TEST_NOW=2024-05-10T14:30:15", "FRONTDESK_TEST_SEED=7",
                                         "PATH=/usr/bin:/bin"};
    // Pointers into the strings above; the strings must outlive execve.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    // execve needs a null pointer at the end of envp.
    envp.push_back(nullptr);
    // No password option, so the program must ask for it on the terminal.
    std::vector<std::string> words{exe, "--home", home, "--operator", "1", "issue-log"};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    // execve needs a null pointer at the end of argv.
    argv.push_back(nullptr);

    // Set by forkpty to the master side of the pseudo-terminal.
    int terminal = -1;
    // The child gets the slave side as its controlling terminal and standard streams, so the
    // program sees a terminal.
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    // A negative pid means the fork failed.
    ASSERT_GE(child, 0);
    // The child only calls execve, or _exit on failure.
    if (child == 0) {
        execve(exe.c_str(), argv.data(), envp.data());
        // 127 if execve fails, checked as a wrong exit status below.
        _exit(127);
    }
    // What the terminal shows, until the child has written `until` or has gone. However slow the
    // machine, the child writes or ends; only a child that hangs is silent for minutes.
    std::string shown;
    // Keeps what the terminal showed in shown, across calls.
    const auto readUntil = [&](const std::string& until) {
        // Three minutes of silence count as a hang.
        constexpr int kHungMs = 180000;
        // Watches the master side for output from the child.
        pollfd ready{terminal, POLLIN, 0};
        // Stops when the text is seen, when poll times out or fails, or below.
        while (shown.find(until) == std::string::npos && poll(&ready, 1, kHungMs) > 0) {
            char buffer[512];
            // Reads what the child wrote to the terminal.
            const ssize_t n = read(terminal, buffer, sizeof buffer);
            // Ends on 0 or an error, which read gives once the child has closed the terminal.
            if (n <= 0)
                break;
            // Adds what was read to shown.
            shown.append(buffer, static_cast<std::size_t>(n));
        }
    };
    // The password is typed only after the prompt appears.
    readUntil(text(TextKey{"label", "Password"}).toStdString() + ": ");
    // The administrator's password, ended by a newline.
    const std::string typed = std::string(TestInstallation::kAdminPassword) + "\n";
    // All of the typed line must be written to the terminal.
    ASSERT_EQ(write(terminal, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    // The marker never appears, so this reads all the output until the child closes the terminal
    // or hangs.
    readUntil("\x04never");
    // Closes the master side once the output has been read.
    close(terminal);
    // Filled by waitpid with the child's exit status.
    int status = 0;
    // Waits for this child.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child exited normally.
    ASSERT_TRUE(WIFEXITED(status));
    // Exit 0: the typed password was accepted.
    EXPECT_EQ(WEXITSTATUS(status), 0) << shown;
    // The issue log was printed after the password.
    EXPECT_NE(shown.find(text(TextKey{"label", "lb17"}).toStdString()), std::string::npos) << shown;
    // The typed password never appears in what the terminal showed, so it was not echoed.
    EXPECT_EQ(shown.find(TestInstallation::kAdminPassword), std::string::npos) << shown;
}

// An installation that cannot be opened ends with code 5: a missing database, a damaged file
// (SQLite only), and an unreadable config.xml.
TEST_P(CliTest, AnInstallationThatCannotBeOpenedEndsWithCode5)
{
    // Points at a file in a folder that does not exist.
    installation.setConfig(ConfigKeys::DbasePth, installation.path(u"elsewhere/none.db"_s));
    const CliRun missing = cli({u"rooms"_s});
    // Code 5 for the database that cannot be opened.
    EXPECT_EQ(missing.exitCode, 5) << ::testing::PrintToString(missing);
    // The driver's reason may come first, for the technician; the operator's text is the last line.
    EXPECT_EQ(missing.errLines().value(missing.errLines().size() - 1), text(TextKey{"Message", "Msg1"}));
    // Opening did not create the database file.
    EXPECT_FALSE(QFile::exists(installation.path(u"elsewhere/none.db"_s)));

    // The quick check below is SQLite's own.
    if (installation.backend() == Backend::Sqlite) {
        // A file SQLite's quick check finds damaged is not used, though the rooms would still list.
        damageTablePage(installation.databasePath(), u"T_RoomType"_s);
        // The rooms are listed again on the damaged file.
        const CliRun damaged = cli({u"rooms"_s});
        // Code 5, though the rooms would still list.
        EXPECT_EQ(damaged.exitCode, 5) << ::testing::PrintToString(damaged);
        // MsgDbDamaged holds a placeholder; the text before the first % is compared as a prefix.
        EXPECT_TRUE(damaged.errLines()
                        .value(damaged.errLines().size() - 1)
                        .startsWith(text(TextKey{"Message", "MsgDbDamaged"}).section(u'%', 0, 0)))
            << ::testing::PrintToString(damaged);
        // Nothing on standard output.
        EXPECT_EQ(damaged.out, QString());
    }

    // config.xml is written over below.
    QFile config(installation.path(u"config.xml"_s));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The DateFormat element is never closed, so the file is not well-formed XML.
    config.write("<Config><DateFormat>yyyy-mm-dd</Config>");
    // The file is closed before the program runs.
    config.close();
    // --json, so the failure is also checked in the document.
    const CliRun damaged = cli({u"--json"_s, u"rooms"_s});
    // Code 5 for the config.xml that cannot be read.
    EXPECT_EQ(damaged.exitCode, 5) << ::testing::PrintToString(damaged);
    // Exactly one line, the loader's own text.
    EXPECT_EQ(damaged.errLines(), QStringList{u"Load xml file error!"_s});
    // With --json, the document's messages repeat the same single text.
    EXPECT_EQ(damaged.json().value(u"messages"_s).toArray(), QJsonArray{u"Load xml file error!"_s});
}

// The shipped build ignores the fixed test time from the environment and records the real time.
TEST_P(CliTest, TheShippedCommandLineKeepsTheSystemClock)
{
    // The switches of the tests' build mean nothing to the shipped program: a card it writes is
    // recorded at the real time, whatever the environment says.
    executable = QStringLiteral(FRONTDESK_SHIPPED_CLI_EXE);
    // One second earlier than the run starts, for the rounding of stored times.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // Run with the shipped executable set just above.
    const CliRun issued = cli(guestCard);
    // The issue must succeed for a time to be recorded.
    ASSERT_EQ(issued.exitCode, 0) << ::testing::PrintToString(issued);
    // The issue time as stored, turned back into a QDateTime.
    const QDateTime recorded = Database::toTime(scalar(u"SELECT IssueCardTime FROM IssCardRec"_s));
    // At or after the time before the run.
    EXPECT_GE(recorded, before);
    // At most a second after the run, so the fixed test time was not used.
    EXPECT_LE(recorded, QDateTime::currentDateTime().addSecs(1));
}

// Instantiates the TEST_P suite above; none of its tests runs without this line.
FRONTDESK_ON_BOTH_BACKENDS(CliTest);
