// Reading record cards into the opening tables: cards composed here as a lock leaves them.
#include "RecordCardFixture.h"

using namespace Qt::StringLiterals;

namespace {
// Checks how RecordCollection reads a record card into the listed openings (rows()) and the
// AllOpenings history. Each test fills a ComposedRecordCard, writes it with compose(), runs
// collect() and checks the CollectionOutcome's status and counts, then the rows or table counts.
// Every compose() rewrites the same fixture card, kSerial, so a test can collect one card, change
// it and collect again. The rows listed are those of the latest successful collection only: the
// loop in the first test collects twice and still finds one row.
class RecordCollectionTest : public RecordCardFixture
{
};

// 10:30 on 2024-05-10, as a slot stores it: minute, hour, day, month, year.
const QString May10 = u"3010100524"_s;

TEST_P(RecordCollectionTest, TheStatusBlockSaysWhichSectorHoldsTheHeader)
{
    // Status byte 15 is 1 when the header sits in blocks 48 and 49, or 0 for blocks 52 and 53, and
    // the reader must follow it. Kind 0x0F adds "B" to floor 0x0C (12) and room 05, giving 1205B.
    for (const bool sector12 : {true, false}) {
        SCOPED_TRACE(sector12 ? "status 1: blocks 48 and 49" : "status 0: blocks 52 and 53");
        ComposedRecordCard card;
        card.headerInSector12 = sector12;
        card.kind = 0x0F;
        card.slots[1] = slotText(u"0D"_s, u"123456"_s, May10);
        compose(card);
        const CollectionOutcome outcome = collect();
        ASSERT_EQ(outcome.status, CollectionOutcome::Status::Collected);
        ASSERT_EQ(rows().size(), 1);
        EXPECT_EQ(rows().at(0).room, u"1205B"_s);
    }
}

TEST_P(RecordCollectionTest, ARefusedAttemptGoesToTheHistoryMarkedAndIsNotListed)
{
    ComposedRecordCard card;
    // Ring start 2 makes slot 2 the newest, so both slots are read.
    card.ringStart = 2;
    card.slots[1] = slotText(u"0D"_s, u"123456"_s, May10);
    // Month 05 with the lock's refusal mark: 85.
    card.slots[2] = slotText(u"0E"_s, u"654321"_s, u"3011108524"_s);
    // Slot 2 is the refused attempt: it is counted as refused and stored in the history with
    // Refused 1. It is kept out of the listed rows, and its time still decodes to 11:30 without
    // the mark.
    compose(card);
    const CollectionOutcome outcome = collect();
    ASSERT_EQ(outcome.status, CollectionOutcome::Status::Collected);
    EXPECT_EQ(outcome.collected, 1);
    EXPECT_EQ(outcome.refused, 1);
    EXPECT_EQ(outcome.skipped, 0);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().at(0).cardNo, u"123456"_s);
    QSqlQuery history =
        db().exec(u"SELECT CardNo, TypeCode, Refused, OpeningsTm FROM AllOpenings ORDER BY OpeningsTm"_s);
    // The history is ordered by time, so the 10:30 guest opening comes before the 11:30 refusal.
    ASSERT_TRUE(history.next());
    EXPECT_EQ(history.value(1).toString(), u"0D"_s);
    EXPECT_EQ(history.value(2).toInt(), 0);
    ASSERT_TRUE(history.next());
    EXPECT_EQ(history.value(0).toString(), u"654321"_s);
    EXPECT_EQ(history.value(1).toString(), u"0E"_s);
    EXPECT_EQ(history.value(2).toInt(), 1);
    EXPECT_EQ(Database::toTime(history.value(3)), QDateTime(QDate(2024, 5, 10), QTime(11, 30)));
    EXPECT_FALSE(history.next());
}

TEST_P(RecordCollectionTest, ACardNoLockFilledIsRefusedAndLeavesTheTables)
{
    ComposedRecordCard card;
    card.slots[1] = slotText(u"0D"_s, u"123456"_s, May10);
    compose(card);
    ASSERT_EQ(collect().status, CollectionOutcome::Status::Collected);

    // Filled 0 is how the desk leaves the header, meaning no lock wrote the card.
    card.filled = 0x00;
    compose(card);
    const CollectionOutcome outcome = collect();
    EXPECT_EQ(outcome.status, CollectionOutcome::Status::NotFilled);
    ASSERT_TRUE(outcome.message);
    EXPECT_STREQ(outcome.message->key, "Msg36");
    // The first card's row is still there, so a card that was never filled neither adds rows nor
    // clears them.
    EXPECT_EQ(count("openings"), 1);
    EXPECT_EQ(count("AllOpenings"), 1);
}

TEST_P(RecordCollectionTest, TheLockKindNamesBuildingAndRoomOfEveryRow)
{
    struct Case
    {
        const char* name;
        int kind;
        QString building;
        QString room;
    };
    // Kinds 0x04 to 0x0A are the VIP accesses 1 to 7. A kind with no entry, such as 0x0B, is named
    // like a standard room.
    const std::vector<Case> cases{
        {"a hotel door", 0x01, text(TextKey{"RadioButton", "RadioButton13"}), u""_s},
        {"a building door", 0x02, u"Tower"_s, u""_s},
        {"a floor door names the floor", 0x03, u"Tower"_s, u"Twelfth"_s},
        {"VIP access 1", 0x04, text(TextKey{"CheckBox", "CheckBox1"}), u""_s},
        {"VIP access 7", 0x0A, text(TextKey{"CheckBox", "CheckBox7"}), u""_s},
        {"a standard room", 0x00, u"Tower"_s, u"1205"_s},
        {"a suite's main door", 0x0D, u"Tower"_s, u"1205"_s},
        {"sub-room A", 0x0E, u"Tower"_s, u"1205A"_s},
        {"sub-room B", 0x0F, u"Tower"_s, u"1205B"_s},
        {"sub-room D", 0x11, u"Tower"_s, u"1205D"_s},
        {"an unknown kind reads as a room", 0x0B, u"Tower"_s, u"1205"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComposedRecordCard card;
        card.kind = c.kind;
        card.slots[1] = slotText(u"0D"_s, u"123456"_s, May10);
        // A second slot one minute later checks that the names apply to every row, not only the
        // first.
        card.slots[2] = slotText(u"0D"_s, u"123456"_s, u"3110100524"_s);
        compose(card);
        ASSERT_EQ(collect().status, CollectionOutcome::Status::Collected);
        const QList<OpeningRow> listed = rows();
        ASSERT_EQ(listed.size(), 2);
        for (const OpeningRow& row : listed) {
            EXPECT_EQ(row.building, c.building);
            EXPECT_EQ(row.room, c.room);
        }
    }
}

TEST_P(RecordCollectionTest, RowsAreNumberedFromTheNewestSlotBackwards)
{
    ComposedRecordCard card;
    // With ring start 5 the read goes 5, 4, 3, 2, 1, then wraps to 210 and down to 6. Record
    // numbers run 1 to 210 in that order: 1 is slot 5, 5 is slot 1, 6 is slot 210, and 210 is slot
    // 6.
    card.ringStart = 5;
    // Each slot's card number is its slot, so that a row tells where it came from.
    for (int slot = 1; slot <= 210; ++slot)
        card.slots[slot] = slotText(u"0D"_s, u"%1"_s.arg(slot, 6, 10, QChar(u'0')), May10);
    compose(card);
    const CollectionOutcome outcome = collect();
    ASSERT_EQ(outcome.status, CollectionOutcome::Status::Collected);
    EXPECT_EQ(outcome.collected, 210);
    EXPECT_EQ(count("AllOpenings"), 210);
    std::map<int, int> slotOfCardId;
    for (const OpeningRow& row : rows())
        slotOfCardId[row.cardId.toInt()] = row.cardNo.toInt();
    EXPECT_EQ(slotOfCardId[1], 5);
    EXPECT_EQ(slotOfCardId[5], 1);
    EXPECT_EQ(slotOfCardId[6], 210);
    EXPECT_EQ(slotOfCardId[210], 6);
    // The grid's order: by record number.
    EXPECT_EQ(rows().at(0).cardId, u"1"_s);
    EXPECT_EQ(rows().at(9).cardId, u"10"_s);
}

TEST_P(RecordCollectionTest, ASlotWithoutARealTimeIsSkippedAloneAndCounted)
{
    ComposedRecordCard card;
    // The bad slots are 3 (month 13), 2 (31 April) and 200 (hour 24). The good ones are 4, 1 and
    // 199, so three are collected and three skipped. The all-zero slots are not counted as either.
    card.ringStart = 4;
    card.slots[4] = slotText(u"0D"_s, u"000004"_s, May10);
    card.slots[3] = slotText(u"0D"_s, u"000003"_s, u"3010311324"_s); // month 13: fails the time check
    card.slots[2] = slotText(u"0D"_s, u"000002"_s, u"3010310424"_s); // 31 April: passes it, is no date
    card.slots[1] = slotText(u"0D"_s, u"000001"_s, May10);
    card.slots[200] = slotText(u"0D"_s, u"000200"_s, u"3024100524"_s); // hour 24
    card.slots[199] = slotText(u"0D"_s, u"000199"_s, May10);
    compose(card);
    const CollectionOutcome outcome = collect();
    ASSERT_EQ(outcome.status, CollectionOutcome::Status::Collected);
    EXPECT_EQ(outcome.collected, 3);
    EXPECT_EQ(outcome.skipped, 3);
    QStringList numbers;
    for (const OpeningRow& row : rows())
        numbers.append(row.cardId + u':' + row.cardNo);
    // Skipped slots take no record number, so the three good slots are numbered 1 to 3 in reading
    // order.
    EXPECT_EQ(numbers, (QStringList{u"1:000004"_s, u"2:000001"_s, u"3:000199"_s}));
    RecordCollection collection(*dm, cards);
    // The count line must report the count under the m6 menu label.
    EXPECT_TRUE(collection.countLine(outcome).contains(u'3'));
    EXPECT_TRUE(collection.countLine(outcome).startsWith(text(TextKey{"Menu", "m6"}) + u": 3"_s));
}

TEST_P(RecordCollectionTest, TypeNamesAndHoldersComeFromTheCodeOrTheIssueLog)
{
    // Only 654321 and 111111 are in the issue log. The holder names, and the type for an unlisted
    // code, can come only from there.
    dm->InsertIssCardRec(u"Floor card"_s, u""_s, u"654321"_s, clock.now(), {}, {}, u"7"_s, u"Bo O'Neil"_s,
                         u"Desk"_s);
    dm->InsertIssCardRec(text(TextKey{"Cardtype", "P7"}), u"101"_s, u"111111"_s, clock.now(), {}, {},
                         u"P-1"_s, u"Ann Example"_s, u"Desk"_s);
    struct Case
    {
        const char* name;
        QString type;
        QString number;
        QString typeName;
        QString user;
    };
    const std::vector<Case> cases{
        {"a guest card", u"0D"_s, u"111111"_s, text(TextKey{"Menu", "m2"}), u"Ann Example"_s},
        {"a master card", u"0C"_s, u"222222"_s, text(TextKey{"RadioButton", "RadioButton4"}), u""_s},
        {"a 0C card numbered 000000", u"0C"_s, u"000000"_s, text(TextKey{"label", "lb40"}), u""_s},
        {"a staff card", u"0E"_s, u"654321"_s, text(TextKey{"Menu", "m3"}), u"Bo O'Neil"_s},
        {"a keypad opening", u"12"_s, u"000001"_s, text(TextKey{"label", "lb41"}), u""_s},
        {"an unlisted code takes the log's type", u"44"_s, u"654321"_s, u"Floor card"_s, u"Bo O'Neil"_s},
        {"an unknown card", u"44"_s, u"999999"_s, u""_s, u""_s},
    };
    ComposedRecordCard card;
    // Case i goes in slot size − i and the ring starts at the highest slot. The newest-first rows
    // then come out in case order: 7 cases, so case 0 is in slot 7 and becomes row 0.
    card.ringStart = static_cast<int>(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        card.slots[static_cast<int>(cases.size() - i)] = slotText(cases[i].type, cases[i].number, May10);
    compose(card);
    ASSERT_EQ(collect().status, CollectionOutcome::Status::Collected);
    const QList<OpeningRow> listed = rows();
    ASSERT_EQ(listed.size(), static_cast<qsizetype>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(listed.at(static_cast<qsizetype>(i)).cardType, cases[i].typeName);
        EXPECT_EQ(listed.at(static_cast<qsizetype>(i)).userName, cases[i].user);
        EXPECT_EQ(listed.at(static_cast<qsizetype>(i)).time, QDateTime(QDate(2024, 5, 10), QTime(10, 30)));
    }
}

TEST_P(RecordCollectionTest, AFailingInsertLeavesThePreviousRowsAndAddsNothing)
{
    ComposedRecordCard first;
    first.slots[1] = slotText(u"0D"_s, u"000001"_s, May10);
    compose(first);
    ASSERT_EQ(collect().status, CollectionOutcome::Status::Collected);

    // An insert into AllOpenings for card number 000003 fails. That is the newest slot of the
    // second card, so the failure comes before its other slots are stored.
    refuseChanges(db(), u"refuse"_s, u"INSERT"_s, u"AllOpenings"_s, u"refused"_s, u"NEW.CardNo = '000003'"_s);
    ComposedRecordCard second;
    second.ringStart = 3;
    for (int slot = 1; slot <= 3; ++slot)
        second.slots[slot] = slotText(u"0D"_s, u"%1"_s.arg(slot, 6, 10, QChar(u'0')), May10);
    second.slots[100] = slotText(u"0D"_s, u"000100"_s, May10);
    compose(second);
    // Collection throws DatabaseError. Afterwards only the first card's row is in the listed rows
    // and in the history, so none of the second card's slots, 000001, 000002 or 000100, are kept.
    EXPECT_THROW(collect(), DatabaseError);
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows().at(0).cardNo, u"000001"_s);
    EXPECT_EQ(count("AllOpenings"), 1);
}

TEST_P(RecordCollectionTest, ARingStartBeyondTheSlotsReadsEverySlotAndSaysSo)
{
    ComposedRecordCard card;
    // 250 is past the 210 slots, so every slot is read. The outcome flags this and keeps the
    // stored value.
    card.ringStart = 250;
    card.slots[210] = slotText(u"0D"_s, u"000210"_s, May10);
    card.slots[1] = slotText(u"0D"_s, u"000001"_s, May10);
    compose(card);
    const CollectionOutcome outcome = collect();
    ASSERT_EQ(outcome.status, CollectionOutcome::Status::Collected);
    EXPECT_TRUE(outcome.ringStartBeyondSlots);
    EXPECT_EQ(outcome.ringStart, 250);
    ASSERT_EQ(rows().size(), 2);
    // The read then starts at slot 210 and goes backwards, so 000210 comes first.
    EXPECT_EQ(rows().at(0).cardNo, u"000210"_s);
    RecordCollection collection(*dm, cards);
    EXPECT_TRUE(collection.countLine(outcome).contains(u"250"_s));
}

TEST_P(RecordCollectionTest, ARecordSectorThatWillNotOpenEndsTheReadWithTheTablesUntouched)
{
    ComposedRecordCard card;
    card.slots[1] = slotText(u"0D"_s, u"000001"_s, May10);
    compose(card);
    ASSERT_EQ(collect().status, CollectionOutcome::Status::Collected);
    // Another key A on sector 35.
    const QString serial = QString::fromLatin1(kSerial);
    // Block 128 + 16·3 + 15 is the trailer of sector 35: sector 32 starts at block 128 and each of
    // these sectors has 16 blocks. Its first 6 bytes, key A, are replaced here.
    QByteArray trailer = *encoder.store().block(serial, 128 + 16 * 3 + 15);
    trailer.replace(0, 6, QByteArray::fromHex("010203040506"));
    ASSERT_TRUE(encoder.store().setBlock(serial, 128 + 16 * 3 + 15, trailer));

    const CollectionOutcome outcome = collect();
    // A sector that cannot be read ends the whole read with Msg32. The first card's row and
    // history entry are left in place.
    EXPECT_EQ(outcome.status, CollectionOutcome::Status::ReadFailed);
    ASSERT_TRUE(outcome.message);
    EXPECT_STREQ(outcome.message->key, "Msg32");
    EXPECT_EQ(count("openings"), 1);
    EXPECT_EQ(count("AllOpenings"), 1);
}

TEST_P(RecordCollectionTest, NoCardDoesNothing)
{
    // With no card present, collect() returns NoCard and gives no message to show.
    encoder.store().remove();
    const CollectionOutcome outcome = collect();
    EXPECT_EQ(outcome.status, CollectionOutcome::Status::NoCard);
    EXPECT_FALSE(outcome.message);
}
} // namespace

// Each test runs once on each database backend.
FRONTDESK_ON_BOTH_BACKENDS(RecordCollectionTest);
