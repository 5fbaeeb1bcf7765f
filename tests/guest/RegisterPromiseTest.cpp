// Every card that opens a door is in the register, and every card in the register exists: a guest
// card's records are committed, marked as being written, before the card is touched, and the mark
// goes once the card is on it. What a full disk, a failed confirmation, a card in force or another
// card on the encoder leave behind.

#include "GuestFixture.h"
#include "HexText.h"
#include "core/ops/read/ReadCard.h"
#include "core/ops/records/PendingCardWrites.h"
#include "core/ops/records/WhoCanOpen.h"

using namespace Qt::StringLiterals;

namespace {
class RegisterPromiseTest : public GuestFixture
{
protected:
    int count(const char* table)
    {
        return db().scalar(u"SELECT count(*) FROM %1"_s.arg(QString::fromLatin1(table))).toInt();
    }
    ReadOutcome readCard()
    {
        ReadCard reader(*dm, cards);
        return reader.read();
    }
    // The database takes no more rows: SQLite with its file as large as it may grow and the register
    // itself filled to the last byte of its pages, the server with the session read-only.
    void fillTheDisk()
    {
        if (db().dialect() == SqlDialect::Postgres) {
            db().exec(u"SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"_s);
            return;
        }
        const int pages = db().scalar(u"PRAGMA page_count"_s).toInt();
        db().scalar(u"PRAGMA max_page_count=%1"_s.arg(pages + 4));
        // Ever smaller rows, until not even the room left in a page takes one.
        int filler = 0;
        for (const int size : {400, 40, 1}) {
            try {
                for (int i = 0; i < 100000; ++i, ++filler)
                    db().exec(
                        u"INSERT INTO blacklist (Black_CardNo, Staff_name, Black_Type) VALUES (?, ?, 'Filler')"_s,
                        {u"Z%1"_s.arg(filler, 5, 10, QChar(u'0')), QString(size, u'x')});
                ADD_FAILURE() << "the database never filled";
            } catch (const DatabaseError&) {
            }
        }
    }
};
} // namespace

TEST_P(RegisterPromiseTest, AFullDiskRefusesTheCardBeforeItIsTouched)
{
    fillTheDisk();
    const QString rows = snapshot();
    const QByteArray before = store().raw(serial);

    const GuestCardOutcome out = issue(request(u"305"_s));
    EXPECT_EQ(out.status, GuestCardOutcome::Status::DatabaseFailed) << out.text(*dm).toStdString();
    EXPECT_FALSE(out.cardWritten);
    EXPECT_TRUE(store().raw(serial) == before) << "the card was touched";
    EXPECT_EQ(snapshot(), rows);
    EXPECT_TRUE(PendingCardWrites::list(db()).isEmpty());
}

// The disk fills up at the commit itself (the log's last pages): the card is not written yet.
TEST_P(RegisterPromiseTest, ACommitThatFailsRefusesTheCardBeforeItIsTouched)
{
    const QString rows = snapshot();
    const QByteArray before = store().raw(serial);
    // A check deferred to the commit fails it whenever a card's issue-log row is in it.
    if (db().dialect() == SqlDialect::Postgres) {
        db().exec(u"CREATE FUNCTION commit_refusal() RETURNS trigger LANGUAGE plpgsql AS "
                  u"$$ BEGIN RAISE EXCEPTION 'no space left on device'; END $$"_s);
        db().exec(u"CREATE CONSTRAINT TRIGGER refuse_commit AFTER INSERT ON IssCardRec DEFERRABLE INITIALLY "
                  u"DEFERRED FOR EACH ROW EXECUTE FUNCTION commit_refusal()"_s);
    } else {
        db().exec(u"PRAGMA foreign_keys=ON"_s);
        db().exec(u"CREATE TABLE commit_parent (id integer PRIMARY KEY)"_s);
        db().exec(u"CREATE TABLE commit_child (parent integer REFERENCES commit_parent (id) DEFERRABLE "
                  u"INITIALLY DEFERRED)"_s);
        db().exec(u"CREATE TRIGGER refuse_commit AFTER INSERT ON IssCardRec BEGIN INSERT INTO commit_child "
                  u"VALUES (1); END"_s);
    }

    const GuestCardOutcome out = issue(request(u"305"_s));
    EXPECT_EQ(out.status, GuestCardOutcome::Status::DatabaseFailed) << out.text(*dm).toStdString();
    EXPECT_FALSE(out.cardWritten);
    EXPECT_TRUE(store().raw(serial) == before) << "a card written that nothing records";
    EXPECT_EQ(snapshot(), rows);
}

TEST_P(RegisterPromiseTest, ACardWhoseConfirmationFailsIsListedAsMayOpenUntilItIsRead)
{
    refuseChanges(db(), u"refuse_confirm"_s, u"DELETE"_s, u"card_writes"_s, u"disk full"_s);
    const GuestCardOutcome out = issue(request(u"305"_s));
    ASSERT_EQ(out.status, GuestCardOutcome::Status::Written) << out.text(*dm).toStdString();
    // The card opens 305, and the register says so, with the mark that it was not confirmed.
    EXPECT_EQ(hexText(mainCopy().mid(9, 3)), hexText(QByteArray::fromHex(out.cardNumber.toLatin1())));
    const QList<PendingCardWrite> listed = PendingCardWrites::list(db());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().cardNumber, out.cardNumber);
    EXPECT_EQ(listed.first().serial, serial.toUpper());
    EXPECT_EQ(listed.first().operatorName, dm->session().CurrentStaffName);
    // Who can open 305: this card, which may open.
    WhoCanOpen who(*dm, names);
    const DoorAnswer answer = who.answer(who.roomLock(u"Tower"_s, u"305"_s), clock.now());
    ASSERT_EQ(answer.keys.size(), 1);
    EXPECT_TRUE(answer.keys.first().why.contains(dm->text(TextKey{"Message", "MsgPendingMayOpen"})))
        << answer.keys.first().why.toStdString();

    allowChanges(db(), u"refuse_confirm"_s, u"card_writes"_s);
    ReadCard reader(*dm, cards);
    reader.read();
    EXPECT_TRUE(PendingCardWrites::list(db()).isEmpty()) << "reading the card settles it";
    EXPECT_EQ(reader.settled(), 1);
    EXPECT_TRUE(reader.listing().lines.value(0).contains(u"settled"_s))
        << reader.listing().lines.value(0).toStdString();
    EXPECT_EQ(db().scalar(u"SELECT count(*) FROM blacklist WHERE Black_CardNo=?"_s, {out.cardNumber}).toInt(),
              1);
    EXPECT_EQ(roomRow(u"305"_s).at(0), 2);
}

TEST_P(RegisterPromiseTest, ACardThatNeverGotItsKeyIsTakenBackWhenItIsRead)
{
    // The write fails at its last block and the records cannot be taken back at once: the mark stays.
    const QString rows = snapshot();
    // Counted on a second card: the keys are loaded into the encoder once.
    ASSERT_EQ(issue(request(u"305"_s)).status, GuestCardOutcome::Status::Written);
    serial = placeNew();
    encoder.resetCounters();
    ASSERT_EQ(issue(request(u"305"_s)).status, GuestCardOutcome::Status::Written);
    const int calls = encoder.callCount();
    db().exec(u"DELETE FROM blacklist"_s);
    db().exec(u"DELETE FROM IssCardRec"_s);
    db().exec(u"UPDATE room SET room_sta=1, UserName=NULL, UserId=NULL, CheckIn=NULL, CheckOut=NULL"_s);
    serial = placeNew();
    ASSERT_EQ(snapshot(), rows);

    refuseChanges(db(), u"refuse_take_back"_s, u"DELETE"_s, u"card_writes"_s, u"disk full"_s);
    encoder.resetCounters();
    encoder.failCall(calls - 1); // the main copy's first block, the last one written
    const GuestCardOutcome out = issue(request(u"305"_s));
    EXPECT_EQ(out.status, GuestCardOutcome::Status::WriteFailed);
    ASSERT_EQ(PendingCardWrites::list(db()).size(), 1);
    EXPECT_NE(snapshot(), rows) << "the records wait for the card to be read";

    allowChanges(db(), u"refuse_take_back"_s, u"card_writes"_s);
    readCard();
    EXPECT_TRUE(PendingCardWrites::list(db()).isEmpty());
    EXPECT_EQ(snapshot(), rows) << "a card that holds no key leaves no records";
}

TEST_P(RegisterPromiseTest, AKeyInForceIsWrittenOverOnlyWhenAskedAndItsRowsGoWithIt)
{
    const GuestCardOutcome first = issue(request(u"305"_s));
    ASSERT_EQ(first.status, GuestCardOutcome::Status::Written);
    const QByteArray held = store().raw(serial);
    const QString rows = snapshot();

    GuestCardRequest unasked = request(u"101"_s);
    unasked.replaceKeyInForce = false;
    const GuestCardOutcome refused = issue(unasked);
    EXPECT_EQ(refused.status, GuestCardOutcome::Status::KeyInForce);
    EXPECT_EQ(refused.failure(), CardWriteOutcome::Failure::Refused);
    EXPECT_TRUE(refused.text(*dm).contains(first.cardNumber)) << refused.text(*dm).toStdString();
    EXPECT_TRUE(store().raw(serial) == held);
    EXPECT_EQ(snapshot(), rows);

    const GuestCardOutcome replaced = issue(request(u"101"_s));
    ASSERT_EQ(replaced.status, GuestCardOutcome::Status::Written);
    EXPECT_EQ(
        db().scalar(u"SELECT count(*) FROM blacklist WHERE Black_CardNo=?"_s, {first.cardNumber}).toInt(), 0);
    EXPECT_EQ(
        db().scalar(u"SELECT count(*) FROM blacklist WHERE Black_CardNo=?"_s, {replaced.cardNumber}).toInt(),
        1);
    EXPECT_TRUE(PendingCardWrites::list(db()).isEmpty());

    // A stay that has ended no longer holds the card.
    clock.set(QDateTime(QDate(2024, 5, 13), QTime(9, 0)));
    GuestCardRequest later = unasked;
    later.rooms = u"305"_s;
    later.checkOut = QDateTime(QDate(2024, 5, 15), QTime(12, 0));
    EXPECT_EQ(issue(later).status, GuestCardOutcome::Status::Written);
}

TEST_P(RegisterPromiseTest, ACardExpectedByItsSerialRefusesAnyOtherCard)
{
    const QByteArray before = store().raw(serial);
    const QString rows = snapshot();
    cards.expectCard(u"0BADCAFE"_s);
    const GuestCardOutcome out = issue(request(u"305"_s));
    EXPECT_EQ(out.status, GuestCardOutcome::Status::Refused);
    EXPECT_EQ(out.message.key, std::string_view("MsgOtherCard"));
    EXPECT_TRUE(store().raw(serial) == before);
    EXPECT_EQ(snapshot(), rows);

    cards.expectCard(serial);
    EXPECT_EQ(issue(request(u"305"_s)).status, GuestCardOutcome::Status::Written);
}

FRONTDESK_ON_BOTH_BACKENDS(RegisterPromiseTest);
