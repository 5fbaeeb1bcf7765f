/*
 * Tests the data module's register and log writes: Change_RoomSta on one room or a | list,
 * Pro_BlackList building a register row from a card image, Get_UserNmIDFromCardNo and
 * DeleteBlackList on those rows, SetAuthCard_Code with scripted draws, and InsertIssCardRec with
 * UserNameOfCardNo. Helpers read back room states and a table's only row by lower-case column
 * name. Each test then compares what was stored with what it passed in, using quotes and percent
 * signs in the texts to check that they are kept literally.
 */
#include "DataModuleFixture.h"
#include "core/card/CardImage.h"
#include "core/settings/CardTypeNames.h"

#include <QSqlRecord>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
class RecordsTest : public DataModuleFixture
{
protected:
    void SetUp() override
    {
        DataModuleFixture::SetUp();
        if (IsSkipped())
            return;
        names = CardTypeNames::read(*dm->stores().LanguageStore());
    }

    // Maps each room of a building to its room_sta, so one case can check every room at once.
    QMap<QString, int> roomStates(const QString& building)
    {
        QMap<QString, int> states;
        QSqlQuery query =
            db().exec(u"SELECT room_name, room_sta FROM room WHERE building_name=?"_s, {building});
        while (query.next())
            states.insert(query.value(0).toString(), query.value(1).toInt());
        return states;
    }

    // Every column of the only row of a table, by lower-case name.
    QVariantMap onlyRow(const QString& table)
    {
        QSqlQuery query = db().exec(u"SELECT * FROM %1"_s.arg(table));
        QVariantMap row;
        // An empty table fails the test and returns an empty map, so later lookups read invalid
        // values.
        if (!query.next()) {
            ADD_FAILURE() << "no row";
            return row;
        }
        for (int i = 0; i < query.record().count(); ++i)
            row.insert(query.record().fieldName(i).toLower(), query.value(i));
        EXPECT_FALSE(query.next()) << "more than one row";
        return row;
    }

    CardTypeNames names;
};
} // namespace

TEST_P(RecordsTest, RoomStateChangesOneRoomOrTheRoomsOfAList)
{
    const struct
    {
        const char* name;
        QString rooms;
        QStringList occupied;
    } cases[] = {
        {"one room", u"101"_s, {u"101"_s}},
        {"a list of two", u"101|102|"_s, {u"101"_s, u"102"_s}},
        {"a last entry without its bar is still a room", u"101|102"_s, {u"101"_s, u"102"_s}},
        {"at most eight entries",
         u"101|102|103|104|105|106|107|108|109|"_s,
         {u"101"_s, u"102"_s, u"103"_s, u"104"_s, u"105"_s, u"106"_s, u"107"_s, u"108"_s}},
        {"no such room", u"199"_s, {}},
    };
    // Both buildings get rooms 101 to 109 with the last two digits as addresses, so every room
    // name exists twice.
    for (const QString& building : {u"A"_s, u"O'Hara 100%"_s})
        for (int number = 101; number <= 109; ++number)
            addRoom(building, u"1"_s, QString::number(number), QString::number(number).right(2));

    // A list splits at |, a last entry without its bar still counts, and only the first eight
    // entries change, so 109 of a nine-room list stays at 1; an unknown room changes nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset keeps each case's 2s down to its own call.
        db().exec(u"UPDATE room SET room_sta=1"_s);
        dm->Change_RoomSta(u"O'Hara 100%"_s, c.rooms, 2);
        const QMap<QString, int> states = roomStates(u"O'Hara 100%"_s);
        for (auto it = states.begin(); it != states.end(); ++it)
            EXPECT_EQ(it.value(), c.occupied.contains(it.key()) ? 2 : 1) << it.key().toStdString();
        // The other building's rooms of the same names stay as they were.
        for (int state : roomStates(u"A"_s))
            EXPECT_EQ(state, 1);
    }

    // A caller makes it part of its own transaction: rolled back, nothing stays changed.
    db().exec(u"UPDATE room SET room_sta=1"_s);
    {
        // Change_RoomSta works inside the caller's open transaction, so leaving this block without
        // a commit rolls its change back.
        Transaction transaction(db());
        dm->Change_RoomSta(u"A"_s, u"101|102|"_s, 2);
    }
    for (int state : roomStates(u"A"_s))
        EXPECT_EQ(state, 1);
}

TEST_P(RecordsTest, TheRegisterTakesTheCardNumberFromWhereTheKindCarriesIt)
{
    // Places 4 to 6 and 9 to 11 hold different pairs, so each case shows which three places became
    // the number.
    CardImage image;
    image.put(4, u"11"_s);
    image.put(5, u"22"_s);
    image.put(6, u"33"_s);
    image.put(9, u"44"_s);
    image.put(10, u"55"_s);
    image.put(11, u"66"_s);
    const struct
    {
        const char* name;
        QString type;
        QString number;
    } cases[] = {
        {"guest card", names.P7, u"445566"_s},
        {"master card by its fixed name", u"Master"_s, u"112233"_s},
        {"emergency card by its fixed name", u"Emergency"_s, u"112233"_s},
        {"master card by its language name", names.P1, u"112233"_s},
        {"emergency card by its language name", names.P2, u"112233"_s},
        {"check-out card", names.checkOut, u"112233"_s},
        {"building card", names.P3, u"445566"_s},
        {"room staff card", names.P6, u"445566"_s},
    };
    // Guest, building and room staff cards take places 9 to 11 (445566); master, emergency and
    // check-out cards take places 4 to 6 (112233), and master and emergency count by fixed name
    // and by language name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing keeps exactly one row for the scalar to read.
        db().exec(u"DELETE FROM blacklist"_s);
        dm->Pro_BlackList(image, u"id"_s, u"name"_s, u""_s, c.type, {}, {}, u"A"_s, names);
        EXPECT_EQ(db().scalar(u"SELECT Black_CardNo FROM blacklist"_s).toString(), c.number);
    }
}

TEST_P(RecordsTest, TheRegisterRowHoldsTheCardAndResetsTheReplacementFlag)
{
    CardImage image;
    image.put(9, u"12"_s);
    image.put(10, u"34"_s);
    image.put(11, u"56"_s);
    const QDateTime checkIn(QDate(2024, 5, 10), QTime(14, 30, 15));
    const QDateTime checkOut(QDate(2024, 5, 11), QTime(12, 0));
    // Pro_BlackList must reset a picked lost card, as the next check shows.
    dm->replacement().state = ReplacementFlow::State::LostCardPicked;
    dm->Pro_BlackList(image, u"ID'1"_s, u"O'Neil 100%"_s, u"101|102|"_s, names.P7, checkIn, checkOut,
                      u"B'1"_s, names);

    EXPECT_FALSE(dm->replacement().picked());
    // Quotes and percent signs come back unchanged, and the issue time is the fixed clock's now,
    // not the check-in.
    const QVariantMap row = onlyRow(u"blacklist"_s);
    EXPECT_EQ(row[u"black_cardno"_s].toString(), u"123456"_s);
    EXPECT_EQ(row[u"staff_id"_s].toString(), u"ID'1"_s);
    EXPECT_EQ(row[u"staff_name"_s].toString(), u"O'Neil 100%"_s);
    EXPECT_EQ(Database::toTime(row[u"black_issuetm"_s]), clock.now());
    EXPECT_EQ(row[u"black_type"_s].toString(), names.P7);
    EXPECT_EQ(row[u"black_roomname"_s].toString(), u"101|102|"_s);
    EXPECT_EQ(Database::toTime(row[u"checkin"_s]), checkIn);
    EXPECT_EQ(Database::toTime(row[u"checkout"_s]), checkOut);
    EXPECT_EQ(row[u"building_name"_s].toString(), u"B'1"_s);
    // The holder text is the id, a slash and the name.
    EXPECT_EQ(dm->Get_UserNmIDFromCardNo(u"123456"_s), u"ID'1/O'Neil 100%"_s);

    // A card without a stay keeps both times null.
    db().exec(u"DELETE FROM blacklist"_s);
    // Empty check-in and check-out times must be stored as null.
    dm->Pro_BlackList(image, u"7"_s, u"Staff"_s, u""_s, names.P3, {}, {}, u"A"_s, names);
    const QVariantMap staff = onlyRow(u"blacklist"_s);
    EXPECT_TRUE(staff[u"checkin"_s].isNull());
    EXPECT_TRUE(staff[u"checkout"_s].isNull());
}

TEST_P(RecordsTest, HolderOfACardNumberAndItsRemoval)
{
    // Rows carry only number, holder and issue time; 111111 gets an older and a newer holder.
    const auto add = [this](const QString& number, const QString& id, const QString& name, int minutesAgo) {
        addRegisterRow(db(), {number, id, name, clock.now().addSecs(-60 * minutesAgo), {}, {}, {}, {}, {}});
    };
    add(u"111111"_s, u"old"_s, u"Older holder"_s, 60);
    add(u"111111"_s, u"new"_s, u"Newer holder"_s, 5);
    add(u"222222"_s, u""_s, u""_s, 5);
    add(u"333333"_s, u""_s, u"Only a name"_s, 5);

    // The newest row names the holder; neither id nor name gives empty text, while a name without
    // an id keeps the slash.
    EXPECT_EQ(dm->Get_UserNmIDFromCardNo(u"111111"_s), u"new/Newer holder"_s);
    EXPECT_EQ(dm->Get_UserNmIDFromCardNo(u"222222"_s), u""_s);
    EXPECT_EQ(dm->Get_UserNmIDFromCardNo(u"333333"_s), u"/Only a name"_s);
    EXPECT_EQ(dm->Get_UserNmIDFromCardNo(u"999999"_s), u""_s);

    // Every row of 111111 goes, both holders, leaving the other two.
    dm->DeleteBlackList(u"111111"_s);
    EXPECT_EQ(db().scalar(u"SELECT count(*) FROM blacklist"_s).toInt(), 2);
    EXPECT_EQ(dm->Get_UserNmIDFromCardNo(u"111111"_s), u""_s);
}

TEST_P(RecordsTest, TheAuthorizationCodeIsGeneratedOnlyWhenUnset)
{
    const struct
    {
        const char* name;
        QString stored;
        QList<int> draws;
        QString expected;
    } cases[] = {
        {"single digits get 9, 5 and 1 in front", u"ffffff"_s, {7, 7, 7}, u"975717"_s},
        {"zeros too, so the code never starts with 0", u"ffffff"_s, {0, 0, 0}, u"905010"_s},
        {"two-digit numbers stay as drawn", u"ffffff"_s, {98, 10, 9}, u"981019"_s},
        {"an existing code is kept", u"123456"_s, {7, 7, 7}, u"123456"_s},
        {"an empty code is kept", u""_s, {7, 7, 7}, u""_s},
        {"only exactly ffffff is unset", u"FFFFFF"_s, {7, 7, 7}, u"FFFFFF"_s},
    };
    // Only exactly lower-case ffffff counts as unset. The code is three draws written as two
    // digits each, where single digits get 9, 5 and 1 in front in turn: 7, 7, 7 gives 97, 57, 17,
    // and 98, 10, 9 gives 98, 10, 19.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(u"UPDATE syspar SET auth_code=?"_s, {c.stored});
        // ScriptedRandom checks each draw against the asked range and gives 0 once the script runs
        // out.
        random.script(c.draws);
        dm->SetAuthCard_Code();
        EXPECT_EQ(dm->GetAuthCard_Code(), c.expected);
    }
}

TEST_P(RecordsTest, TheIssueLogKeepsEachCardAndNamesItsHolder)
{
    const QDateTime issued(QDate(2024, 5, 10), QTime(14, 30, 15));
    const QDateTime checkIn(QDate(2024, 5, 10), QTime(14, 0));
    const QDateTime checkOut(QDate(2024, 5, 12), QTime(12, 0));
    // Arguments come as issue, check-out, then check-in, and each lands in its own column; quotes
    // in the operator and holder texts are stored literally.
    dm->InsertIssCardRec(names.P7, u"101|102|"_s, u"123456"_s, issued, checkOut, checkIn, u"ID'9"_s,
                         u"O'Neil 100%"_s, u"Desk 'A'"_s);
    const QVariantMap row = onlyRow(u"IssCardRec"_s);
    EXPECT_EQ(row[u"cardtype"_s].toString(), names.P7);
    EXPECT_EQ(row[u"cardname"_s].toString(), u"101|102|"_s);
    EXPECT_EQ(row[u"cardno"_s].toString(), u"123456"_s);
    EXPECT_EQ(Database::toTime(row[u"issuecardtime"_s]), issued);
    EXPECT_EQ(row[u"operator"_s].toString(), u"Desk 'A'"_s);
    EXPECT_EQ(row[u"username"_s].toString(), u"O'Neil 100%"_s);
    EXPECT_EQ(row[u"userid"_s].toString(), u"ID'9"_s);
    EXPECT_EQ(Database::toTime(row[u"checkin"_s]), checkIn);
    EXPECT_EQ(Database::toTime(row[u"checkout"_s]), checkOut);

    // An authorization card has no holder and no stay.
    dm->InsertIssCardRec(names.P8, u""_s, u"000000"_s, issued, {}, {}, u""_s, u""_s, u"Desk"_s);
    EXPECT_TRUE(db().scalar(u"SELECT CheckIn FROM IssCardRec WHERE CardNO=?"_s, {u"000000"_s}).isNull());

    // A number issued again names its newest holder.
    dm->InsertIssCardRec(names.P7, u"201"_s, u"123456"_s, issued.addDays(1), checkOut, checkIn, u"2"_s,
                         u"Later"_s, u"Desk"_s);
    // The issue one day later names Later; an unknown number and a row without a holder give empty
    // text.
    EXPECT_EQ(dm->UserNameOfCardNo(u"123456"_s), u"Later"_s);
    EXPECT_EQ(dm->UserNameOfCardNo(u"000000"_s), u""_s);
    EXPECT_EQ(dm->UserNameOfCardNo(u"654321"_s), u""_s);
}

FRONTDESK_ON_BOTH_BACKENDS(RecordsTest);
