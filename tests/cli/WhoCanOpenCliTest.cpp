// frontdesk-cli who-can-open on the demo hotel: the cards written for room 101 by the command line,
// listed with their ends, and each of them opening a virtual lock of that room.
#include "CliFixture.h"
#include "VirtualLock.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
class WhoCanOpenCliTest : public CliFixture
{
protected:
    // Writes a card on a new hotel-ready card and returns the number the command line reports.
    QString write(const QString& serial, const QStringList& arguments)
    {
        // Creates a new Classic 1K card with this serial in the store and places it, so that the
        // next command writes to that card.
        EXPECT_EQ(store.newCard(CardKind::Classic1K, false, {}, serial), serial);
        EXPECT_TRUE(store.place(serial));
        const CliRun run = cli(QStringList{u"--json"_s} + arguments);
        EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
        // If the run fails, the EXPECTs record it but the test goes on, and this returns an empty
        // string because the JSON has no cardNumber.
        return run.json().value(u"cardNumber"_s).toString();
    }
};
} // namespace

TEST_P(WhoCanOpenCliTest, TheGuestsTwoCardsTheHousekeepersFloorCardAndTheMasterCardOpenRoom101)
{
    const QStringList guest{u"--building"_s, u"Main"_s, u"--rooms"_s, u"101"_s,      u"--name"_s,
                            u"Ann Lee"_s,    u"--id"_s, u"P-1"_s,     u"--nights"_s, u"2"_s};
    const QString first = write(u"11000001"_s, QStringList{u"guest-card"_s, u"new"_s} + guest);
    // The duplicate uses the same guest arguments, so it must be listed with the same end as the
    // first card.
    const QString second = write(u"11000002"_s, QStringList{u"guest-card"_s, u"duplicate"_s} + guest);
    const QString floor =
        write(u"11000003"_s,
              {u"staff-card"_s, u"floor"_s, u"--holder"_s, u"Housekeeper"_s, u"--building"_s, u"Main"_s,
               u"--floors"_s, u"1"_s, u"--period1"_s, u"08:00-20:00"_s, u"--end"_s, u"2024-06-30 00:00"_s});
    const QString master =
        write(u"11000004"_s, {u"staff-card"_s, u"master"_s, u"--holder"_s, u"Night manager"_s});
    // Neither a guest of another room nor a floor card of another floor opens 101.
    write(u"11000005"_s,
          QStringList{u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s, u"--rooms"_s, u"102"_s,
                      u"--name"_s, u"Bo Ek"_s, u"--id"_s, u"P-2"_s, u"--nights"_s, u"1"_s});
    write(u"11000006"_s, {u"staff-card"_s, u"floor"_s, u"--holder"_s, u"Porter"_s, u"--building"_s, u"Main"_s,
                          u"--floors"_s, u"2"_s});

    const CliRun run =
        cli({u"--json"_s, u"who-can-open"_s, u"--building"_s, u"Main"_s, u"--room"_s, u"101"_s});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    QMap<QString, QJsonObject> listed;
    for (const QJsonValue& value : run.json().value(u"cards"_s).toArray())
        listed.insert(value.toObject().value(u"cardNumber"_s).toString(), value.toObject());
    // Six cards were written, but only four may be listed for 101. The guest card of room 102 and
    // the porter's floor-2 card must be absent.
    ASSERT_EQ(listed.keys().size(), 4) << ::testing::PrintToString(run);
    // Every card the writers made is filed with what it holds.
    EXPECT_EQ(run.json().value(u"unknown"_s).toInt(), 0);
    for (const QString& number : {first, second, floor, master})
        EXPECT_TRUE(listed.contains(number)) << number.toStdString();
    EXPECT_EQ(listed.value(first).value(u"until"_s).toString(),
              listed.value(second).value(u"until"_s).toString());
    EXPECT_TRUE(listed.value(first).value(u"until"_s).toString().startsWith(u"2024-05-12T"_s));
    EXPECT_EQ(listed.value(first).value(u"why"_s).toString(),
              text(TextKey{"WhoCanOpen", "WhyGuest"}).arg(u"101"_s));
    // An end given as midnight on 2024-06-30 is listed as the last second of that day.
    EXPECT_EQ(listed.value(floor).value(u"until"_s).toString(), u"2024-06-30T23:59:59"_s);
    EXPECT_EQ(listed.value(floor).value(u"holder"_s).toString(), u"Housekeeper"_s);
    // The master card has no end, so its until field is null rather than a string.
    EXPECT_TRUE(listed.value(master).value(u"until"_s).isNull());
    EXPECT_EQ(listed.value(master).value(u"why"_s).toString(), text(TextKey{"WhoCanOpen", "WhyMaster"}));

    // The plain listing says the same, and at a later moment only the floor and master cards remain.
    const CliRun plain = cli({u"who-can-open"_s, u"--building"_s, u"Main"_s, u"--room"_s, u"101"_s});
    ASSERT_EQ(plain.exitCode, 0) << ::testing::PrintToString(plain);
    for (const QString& number : {first, second, floor, master})
        EXPECT_TRUE(plain.out.contains(number));
    // On 2024-05-20 the guest cards, which ended on the 12th, drop out. The floor card runs to the
    // end of June and the master card has no end.
    const CliRun later = cli({u"--json"_s, u"who-can-open"_s, u"--building"_s, u"Main"_s, u"--room"_s,
                              u"101"_s, u"--at"_s, u"2024-05-20 10:00"_s});
    ASSERT_EQ(later.exitCode, 0) << ::testing::PrintToString(later);
    QStringList numbers;
    for (const QJsonValue& value : later.json().value(u"cards"_s).toArray())
        numbers.append(value.toObject().value(u"cardNumber"_s).toString());
    // Both lists are sorted, so only the set of numbers is compared, not the order the command
    // lists them in.
    numbers.sort();
    QStringList expected{floor, master};
    expected.sort();
    EXPECT_EQ(numbers, expected);

    // What the desk lists, the room's lock opens: each card as written, shown to a lock of room 101.
    LockState lock;
    // The lock is set up as one of room 101 in Main. It takes the hotel's auth code in upper case,
    // Main's building address, 101's floor address found through its floor row, and its room
    // address.
    lock.hotelCode = scalar(u"SELECT auth_code FROM syspar"_s).toString().toUpper();
    lock.target = 1;
    lock.building = scalar(u"SELECT building_addr FROM building WHERE building_name='Main'"_s).toInt();
    lock.floor = scalar(u"SELECT floor_addr FROM room r JOIN floor f ON f.building_name=r.building_name AND "
                        u"f.floor_name=r.floor_name WHERE r.room_name='101'"_s)
                     .toInt();
    lock.room = scalar(u"SELECT room_addr FROM room WHERE room_name='101'"_s).toInt();
    // The lock's clock is set to the same moment the command line's clock shows, so stay times are
    // judged as the desk judged them.
    const QDateTime now(QDate(2024, 5, 10), QTime(14, 30, 15));
    lock.clockSetTo = now;
    lock.clockSetAt = now;
    // Serials 11000001 to 11000004 are the four listed cards and must open. 11000005 (room 102)
    // and 11000006 (floor 2) must be refused.
    for (int n = 1; n <= 6; ++n) {
        const QString serial = u"1100000%1"_s.arg(n);
        QByteArray dump = store.raw(serial);
        const LockDecision decision = VirtualLock::present(lock, dump, CardKind::Classic1K, {}, serial, now);
        EXPECT_EQ(decision.kind == LockDecision::Kind::Opened, n <= 4)
            << serial.toStdString() << ": " << decision.reason.toStdString();
    }

    // An unknown room is refused with exit 3, while an --at value that is not a date and time
    // fails as wrong usage with exit 2.
    const CliRun refused = cli({u"who-can-open"_s, u"--building"_s, u"Main"_s, u"--room"_s, u"999"_s});
    EXPECT_EQ(refused.exitCode, 3) << ::testing::PrintToString(refused);
    const CliRun wrong =
        cli({u"who-can-open"_s, u"--building"_s, u"Main"_s, u"--room"_s, u"101"_s, u"--at"_s, u"tomorrow"_s});
    EXPECT_EQ(wrong.exitCode, 2) << ::testing::PrintToString(wrong);
}

FRONTDESK_ON_BOTH_BACKENDS(WhoCanOpenCliTest);
