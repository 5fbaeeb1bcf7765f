#include "ReadFixture.h"

using namespace Qt::StringLiterals;

namespace {
QString keyOf(const std::optional<TextKey>& key)
{
    return key ? QString::fromLatin1(key->key) : u"none"_s;
}

QString keyOf(const CardResultView& view)
{
    return QString::fromLatin1(view.message.key) +
           (view.succeeded ? u" shown as success"_s : u" shown as failure"_s);
}
} // namespace

class ReadCardTest : public ReadFixture
{
public:
    // A guest card of room 309 (Main) and a master card, each in the register with a second card
    // that must stay there.
    QString placeGuestCard()
    {
        CardImage image =
            card({{3, "0D"}, {4, "01"}, {5, "01"}, {6, "03"}, {9, "12"}, {10, "34"}, {11, "56"}, {32, "09"}});
        TestCards::putGroup(image, 16, clock.now().addDays(-100));
        TestCards::putGroup(image, 22, clock.now().addDays(2));
        addRegisterRow(u"123456"_s, u"G-1"_s, u"Ann"_s, text(TextKey{"Cardtype", "P7"}), u"309"_s, u"Main"_s);
        addRegisterRow(u"654321"_s, u"G-2"_s, u"Ben"_s, text(TextKey{"Cardtype", "P7"}), u"309"_s, u"Main"_s);
        dm->Change_RoomSta(u"Main"_s, u"309"_s, 2);
        return place(image);
    }
    QString placeMasterCard()
    {
        addRegisterRow(u"567890"_s, u"S-1"_s, u"Cy"_s, text(TextKey{"Cardtype", "P1"}));
        dm->Change_RoomSta(u"Main"_s, u"309"_s, 2);
        return place(card({{3, "0C"}, {4, "56"}, {5, "78"}, {6, "90"}, {7, "04"}}));
    }
    // The main copy as the card holds it now.
    QString mainCopy() const
    {
        QString digits;
        for (int b = 52; b <= 54; ++b)
            digits += QString::fromLatin1(store.block(serial, b).value_or(QByteArray()).toHex().toUpper());
        return digits;
    }
};

TEST_P(ReadCardTest, ACardThatCannotBeCheckedIsRefusedAndNothingIsListed)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        const char* refusal;
    };
    const Case cases[] = {
        {"no card", [&] { store.remove(); }, "Msg44"},
        {"a factory card", [&] { store.place(store.newCard(CardKind::Classic1K, true)); }, "Msg44"},
        {"a card without the format tag",
         [&] {
             place(card({{3, "0D"}}));
             setBlock(54, QString());
         },
         "Msg35"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        ReadCard reader(*dm, cards);
        const ReadOutcome read = reader.read();
        EXPECT_EQ(keyOf(read.refusal), QString::fromLatin1(c.refusal));
        EXPECT_TRUE(reader.listing().lines.isEmpty());
        EXPECT_FALSE(reader.clearable());
    }
}

TEST_P(ReadCardTest, AReadThatFailsShowsMsg22)
{
    place(card({{3, "0C"}, {7, "04"}}));
    // The check selects and reads block 54 (5 calls); the read then fails on its first block.
    encoder.failCall(5 + 1);
    ReadCard reader(*dm, cards);
    const ReadOutcome read = reader.read();
    EXPECT_FALSE(read.refusal.has_value());
    EXPECT_EQ(keyOf(read.result), u"Msg22 shown as failure"_s);
    EXPECT_TRUE(reader.listing().lines.isEmpty());
    EXPECT_FALSE(reader.clearable());
}

TEST_P(ReadCardTest, ACardOfAnotherHotelShowsMsg25AndNothingElse)
{
    place(TestCards::compose(u"918273"_s,
                             {{3, "0D"}, {5, "01"}, {6, "03"}, {9, "12"}, {10, "34"}, {11, "56"}}));
    ReadCard reader(*dm, cards);
    const ReadOutcome read = reader.read();
    // The read itself succeeded: the success image stands beside the Msg25 text.
    EXPECT_EQ(keyOf(read.result), u"Msg25 shown as success"_s);
    EXPECT_TRUE(reader.listing().lines.isEmpty());
    EXPECT_FALSE(reader.clearable());
    EXPECT_EQ(reader.clear().result.has_value(), false);
}

TEST_P(ReadCardTest, ABlankCardSaysSoWithoutErrors)
{
    for (const CardKind kind : {CardKind::Classic1K, CardKind::Classic4K, CardKind::Ntag}) {
        SCOPED_TRACE(VirtualCardStore::kindName(kind).toStdString());
        serial = store.newCard(kind, false);
        ASSERT_TRUE(store.place(serial));
        ReadCard reader(*dm, cards);
        const ReadOutcome read = reader.read();
        EXPECT_EQ(keyOf(read.result), u"Msg21 shown as success"_s);
        EXPECT_EQ(reader.listing().lines,
                  QStringList({u"Card type:Blank card"_s, u"User ID:"_s, u"User:"_s}));
        EXPECT_FALSE(reader.listing().failed);
        EXPECT_FALSE(reader.clearable());
    }
}

TEST_P(ReadCardTest, ClearingAGuestCardBlanksItRemovesItsRegisterRowsAndFreesItsRoom)
{
    placeGuestCard();
    ReadCard reader(*dm, cards);
    EXPECT_EQ(keyOf(reader.read().result), u"Msg21 shown as success"_s);
    ASSERT_TRUE(reader.clearable());
    encoder.resetCounters();

    const ClearOutcome cleared = reader.clear();
    EXPECT_FALSE(cleared.refusal.has_value());
    ASSERT_TRUE(cleared.result.has_value());
    EXPECT_EQ(keyOf(*cleared.result), u"Msg23 shown as success"_s);
    EXPECT_TRUE(cleared.cleared);
    EXPECT_TRUE(cleared.roomFreed);
    EXPECT_EQ(encoder.beepCount(), 1);
    EXPECT_EQ(mainCopy(), QString(88, u'0') + u"01010205"_s);
    EXPECT_EQ(registerRows(u"123456"_s), 0);
    EXPECT_EQ(registerRows(u"654321"_s), 1);
    EXPECT_EQ(roomState(u"Main"_s, u"309"_s), 1);
    EXPECT_TRUE(reader.listing().lines.isEmpty());
    EXPECT_FALSE(reader.clearable());

    // Read again, the card lists as blank.
    EXPECT_EQ(readListing().lines.value(0), u"Card type:Blank card"_s);
}

TEST_P(ReadCardTest, ClearingAGuestCardOfSeveralRoomsFreesThemAll)
{
    CardImage image = card({{3, "0D"},
                            {5, "01"},
                            {6, "01"},
                            {9, "12"},
                            {10, "34"},
                            {11, "56"},
                            {32, "01"},
                            {33, "02"},
                            {34, "03"}});
    TestCards::putGroup(image, 16, clock.now().addDays(-100));
    TestCards::putGroup(image, 22, clock.now().addDays(2));
    dm->Change_RoomSta(u"Main"_s, u"101|102|103|104|"_s, 2);
    place(image);
    ReadCard reader(*dm, cards);
    reader.read();
    EXPECT_TRUE(reader.clear().roomFreed);
    for (const QString& room : {u"101"_s, u"102"_s, u"103"_s})
        EXPECT_EQ(roomState(u"Main"_s, room), 1) << room.toStdString();
    EXPECT_EQ(roomState(u"Main"_s, u"104"_s), 2);
}

TEST_P(ReadCardTest, ClearingAnotherKindLeavesTheRoomsAlone)
{
    placeMasterCard();
    ReadCard reader(*dm, cards);
    reader.read();
    const ClearOutcome cleared = reader.clear();
    EXPECT_TRUE(cleared.cleared);
    EXPECT_FALSE(cleared.roomFreed);
    EXPECT_EQ(registerRows(u"567890"_s), 0);
    EXPECT_EQ(roomState(u"Main"_s, u"309"_s), 2);
}

TEST_P(ReadCardTest, ACardThatWasNotWrittenBlankStaysInTheRegister)
{
    placeGuestCard();
    ReadCard reader(*dm, cards);
    reader.read();
    // The check (5 calls), then the main copy's select (4) and its first block write.
    encoder.failCall(5 + 4 + 1);
    const ClearOutcome failed = reader.clear();
    ASSERT_TRUE(failed.result.has_value());
    EXPECT_EQ(keyOf(*failed.result), u"Msg24 shown as failure"_s);
    EXPECT_FALSE(failed.cleared);
    EXPECT_FALSE(failed.roomFreed);
    EXPECT_EQ(registerRows(u"123456"_s), 1);
    EXPECT_EQ(roomState(u"Main"_s, u"309"_s), 2);
    // The listing stays, and the operator can try again.
    EXPECT_TRUE(reader.clearable());
    EXPECT_TRUE(reader.clear().cleared);
    EXPECT_EQ(registerRows(u"123456"_s), 0);
}

TEST_P(ReadCardTest, OnlyTheCardListedIsCleared)
{
    placeGuestCard();
    ReadCard reader(*dm, cards);
    reader.read();

    // Taken away: Msg44, nothing else.
    const QString guest = serial;
    store.remove();
    EXPECT_EQ(keyOf(reader.clear().refusal), u"Msg44"_s);

    // Another card of the hotel in its place: refused, neither card nor register touched.
    placeMasterCard();
    const QString master = mainCopy();
    EXPECT_EQ(keyOf(reader.clear().refusal), u"MsgOtherCard"_s);
    EXPECT_EQ(mainCopy(), master);
    EXPECT_EQ(registerRows(u"123456"_s), 1);
    EXPECT_EQ(roomState(u"Main"_s, u"309"_s), 2);

    // The card listed back on the encoder: cleared.
    store.place(guest);
    serial = guest;
    EXPECT_TRUE(reader.clear().cleared);
    EXPECT_EQ(registerRows(u"123456"_s), 0);
}

TEST_P(ReadCardTest, ACardListedWithAnErrorCanBeCleared)
{
    CardImage image = card({{3, "0D"}, {5, "01"}, {6, "03"}, {9, "12"}, {10, "34"}, {11, "56"}, {16, "99"}});
    addRegisterRow(u"123456"_s, u"G-1"_s, u"Ann"_s, text(TextKey{"Cardtype", "P7"}), u"309"_s, u"Main"_s);
    place(image);
    ReadCard reader(*dm, cards);
    EXPECT_EQ(keyOf(reader.read().result), u"MsgDecodeFail shown as failure"_s);
    EXPECT_TRUE(reader.listing().failed);
    EXPECT_TRUE(reader.clearable());
    EXPECT_TRUE(reader.clear().cleared);
    EXPECT_EQ(registerRows(u"123456"_s), 0);
}

TEST_P(ReadCardTest, TheResultBoxFlagAsksForABoxWithEveryResult)
{
    placeMasterCard();
    cards.setResultBoxFlag(true);
    ReadCard reader(*dm, cards);
    EXPECT_TRUE(reader.read().result.messageBox);
    EXPECT_TRUE(reader.clear().result->messageBox);
}

// The clear made to fail at every encoder call in turn, or its card taken away or replaced after it:
// either the card is blank and its rows are gone, or rows and room are as they were; a card laid on
// the encoder in its place is never written to.
TEST_P(ReadCardTest, AFaultAtAnyCallOfTheClearBlanksAndUnregistersTheCardOrLeavesTheRowsAlone)
{
    const QString guest = placeGuestCard();
    const QByteArray used = store.raw(guest);
    const QString other = store.newCard(CardKind::Classic4K, false);
    const QByteArray otherUsed = store.raw(other).left(16) + used.mid(16);
    ASSERT_TRUE(store.saveRaw(other, otherUsed));

    const auto attempt = [&](const std::function<void()>& fault) {
        EXPECT_TRUE(store.saveRaw(guest, used));
        EXPECT_TRUE(store.place(guest));
        serial = guest;
        dm->db().exec(u"DELETE FROM blacklist"_s);
        addRegisterRow(u"123456"_s, u"G-1"_s, u"Ann"_s, text(TextKey{"Cardtype", "P7"}), u"309"_s, u"Main"_s);
        dm->Change_RoomSta(u"Main"_s, u"309"_s, 2);
        ReadCard reader(*dm, cards);
        EXPECT_TRUE(reader.read().result.succeeded);
        encoder.resetCounters();
        fault();
        return reader.clear();
    };
    ASSERT_TRUE(attempt([] {}).cleared);
    const int calls = encoder.callCount();

    for (int fault = 0; fault < 3; ++fault) {
        for (int n = 1; n <= calls; ++n) {
            SCOPED_TRACE(std::to_string(fault) + " after/at call " + std::to_string(n));
            const ClearOutcome out = attempt([&] {
                if (fault == 0)
                    encoder.failCall(n);
                else if (fault == 1)
                    encoder.removeCardAfterCall(n);
                else
                    encoder.swapCardAfterCall(n, other);
            });
            EXPECT_TRUE(store.raw(other) == otherUsed);
            if (out.cleared) {
                EXPECT_EQ(mainCopy(), QString(88, u'0') + u"01010205"_s);
                EXPECT_EQ(registerRows(u"123456"_s), 0);
                EXPECT_EQ(roomState(u"Main"_s, u"309"_s), 1);
            } else {
                EXPECT_EQ(registerRows(u"123456"_s), 1);
                EXPECT_EQ(roomState(u"Main"_s, u"309"_s), 2);
                // Whatever was written, the main copy no longer carries the hotel code.
                EXPECT_TRUE(mainCopy().startsWith(QString(6, u'0')) || store.raw(guest) == used);
                // The clear cut short is cleared again, unless neither copy is this hotel's any more.
                ASSERT_TRUE(store.place(guest));
                ReadCard again(*dm, cards);
                EXPECT_TRUE(again.read().result.succeeded);
                const QByteArray code = QByteArray::fromHex(hotel.toLatin1());
                const bool ours = store.block(guest, 52).value_or(QByteArray()).left(3) == code ||
                                  store.block(guest, 48).value_or(QByteArray()).left(3) == code;
                EXPECT_EQ(again.clearable(), ours);
                if (ours) {
                    EXPECT_TRUE(again.clear().cleared);
                }
            }
            // A cleared card's elevator sector is blank.
            EXPECT_TRUE(!out.cleared || store.block(guest, 56) == QByteArray(16, '\0'));
        }
    }
}

// A clear cut short after block 52: the main copy lost its hotel code, the backup copy is still the
// guest card. The card lists the copies as different, can be cleared, and ends blank.
TEST_P(ReadCardTest, AHalfClearedCardListsAndClears)
{
    placeGuestCard();
    setBlock(52, QString(32, u'0'));
    ReadCard reader(*dm, cards);
    reader.read();
    ASSERT_TRUE(reader.clearable());
    EXPECT_TRUE(reader.listing().lines.contains(text(TextKey{"Message", "MsgCopiesDiffer"})));

    const ClearOutcome cleared = reader.clear();
    EXPECT_TRUE(cleared.cleared);
    EXPECT_EQ(mainCopy(), QString(88, u'0') + u"01010205"_s);
    EXPECT_EQ(registerRows(u"123456"_s), 0);
    EXPECT_EQ(registerRows(u"654321"_s), 1);
    EXPECT_EQ(readListing().lines.value(0), u"Card type:Blank card"_s);
}

// The same for a staff card: cleared again, the card it was leaves the register too, instead of being
// taken for a guest card whose rows the staff card never had.
TEST_P(ReadCardTest, AHalfClearedStaffCardLeavesTheRegisterWhenClearedAgain)
{
    addRegisterRow(u"778899"_s, u"S-2"_s, u"Dee"_s, u"Building card"_s);
    place(card({{3, "0E"}, {7, "01"}, {9, "77"}, {10, "88"}, {11, "99"}}));
    setBlock(52, QString(32, u'0'));
    ReadCard reader(*dm, cards);
    reader.read();
    ASSERT_TRUE(reader.clearable());
    EXPECT_TRUE(reader.clear().cleared);
    EXPECT_EQ(registerRows(u"778899"_s), 0);
}

// The elevator sector cannot be opened (another key on it): the clear fails there, before the
// backup copy, with its failure shown; the register row and the room stay, and once the sector
// opens again the same card is cleared, floors and all, and leaves the register.
TEST_P(ReadCardTest, AnElevatorSectorThatCannotBeBlankedFailsTheClearAndTheCardClearsLater)
{
    placeGuestCard();
    setBlock(56, u"0305"_s);
    setBlock(59, u"112233445566FF078069FFFFFFFFFFFF"_s);
    ReadCard reader(*dm, cards);
    reader.read();
    ASSERT_TRUE(reader.clearable());

    const ClearOutcome failed = reader.clear();
    EXPECT_FALSE(failed.cleared);
    ASSERT_TRUE(failed.result.has_value());
    EXPECT_EQ(keyOf(*failed.result), u"Msg24 shown as failure"_s);
    EXPECT_EQ(registerRows(u"123456"_s), 1);
    EXPECT_EQ(roomState(u"Main"_s, u"309"_s), 2);
    EXPECT_EQ(store.block(serial, 56).value_or(QByteArray()).left(2), QByteArray::fromHex("0305"));

    setBlock(59, u"FFFFFFFFFFFFFF078069FFFFFFFFFFFF"_s);
    ReadCard again(*dm, cards);
    again.read();
    ASSERT_TRUE(again.clearable());
    EXPECT_TRUE(again.listing().lines.contains(text(TextKey{"Message", "MsgCopiesDiffer"})));
    EXPECT_TRUE(again.clear().cleared);
    EXPECT_EQ(store.block(serial, 56).value_or(QByteArray()), QByteArray(16, '\0'));
    EXPECT_EQ(registerRows(u"123456"_s), 0);
}

FRONTDESK_ON_BOTH_BACKENDS(ReadCardTest);
