/*
 * Checks the openings query and the last-card listing against rows written straight into the
 * database, on each backend that FRONTDESK_ON_BOTH_BACKENDS sets up. SetUp lets DeskFixture
 * prepare the desk, then inserts ten openings into AllOpenings. Each test reads them back through
 * openingHistory or lastCardOpenings and compares one formatted line per row, so both the set of
 * rows and their order are checked.
 */
#include "core/ops/records/OpeningHistory.h"
#include "DeskFixture.h"

using namespace Qt::StringLiterals;

namespace {
struct Opening
{
    const char* building;
    const char* room;
    const char* type;
    const char* cardNo;
    QDateTime time;
};

QDateTime at(int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute, second));
}

// "building room number hh:mm" per row, enough to tell every row of the fixture apart.
QStringList listed(const QList<OpeningRow>& rows)
{
    QStringList list;
    for (const OpeningRow& row : rows)
        list.append(row.building + u' ' + row.room + u' ' + row.cardNo + u' ' +
                    row.time.toString(u"MM-dd HH:mm:ss"_s));
    return list;
}

class OpeningHistoryTest : public DeskFixture
{
protected:
    OpeningHistoryTest() : DeskFixture(false, 1) {}

    void SetUp() override
    {
        DeskFixture::SetUp();
        // When the base fixture skipped or failed there is no usable database, so nothing is
        // inserted.
        if (IsSkipped())
            return;
        if (HasFatalFailure())
            return;
        // Each row sits on an edge the filter test relies on: a duplicate read, the first instant
        // of the default range, the last second before it, tomorrow, and a building and room
        // holding a quote, a percent sign and an underscore.
        const Opening openings[] = {
            {"A", "101", "Guest card", "000001", at(5, 10, 9, 0)},
            // The same record read from a second record card.
            {"A", "101", "Guest card", "000001", at(5, 10, 9, 0)},
            {"A", "101", "Master card", "000002", at(5, 9, 8, 0)},
            {"B", "101", "Guest card", "000003", at(5, 8, 7, 0)},
            {"A", "102", "Guest card", "000004", at(5, 10, 23, 59, 30)},
            {"A", "102", "Guest card", "000005", at(4, 9, 0, 0)},       // the first day of the default range
            {"A", "102", "Guest card", "000006", at(4, 8, 23, 59, 59)}, // the day before it
            {"A", "102", "Guest card", "000007", at(5, 11, 0, 0)},      // tomorrow
            {"O'Hara %", "1_1", "Guest card", "000008", at(5, 1, 12, 0)},
            {"C", "101", "Guest card", "000009", at(5, 2, 12, 0)},
        };
        // Times are converted by db().timeValue before binding, the same path on either backend.
        for (const Opening& o : openings)
            db().exec(
                u"INSERT INTO AllOpenings (BuildingName, RoomNo, CardType, CardNo, UserName, OpeningsTm) "
                u"VALUES (?,?,?,?,?,?)"_s,
                {QString::fromUtf8(o.building), QString::fromUtf8(o.room), QString::fromUtf8(o.type),
                 QString::fromLatin1(o.cardNo), u"Holder"_s, db().timeValue(o.time)});
    }
};
} // namespace

TEST_P(OpeningHistoryTest, TheFilterNarrowsAsTheDialogAsks)
{
    // The fixture clock's today is 2024-05-10, as the rows marked tomorrow and the day before
    // show; 31 days back from it gives 2024-04-09, the range's first day.
    const QDate today = clock.now().date();
    const OpeningsFilter month = OpeningsFilter::lastMonth(today);
    ASSERT_EQ(month.first, QDate(2024, 4, 9));
    ASSERT_EQ(month.last, today);
    struct Case
    {
        const char* title;
        OpeningsFilter filter;
        QStringList expected;
    };
    // Keeps the default date range and changes only the text fields; an empty QString puts no
    // narrowing on that field.
    const auto with = [&month](QString type, QString building, QString room) {
        return OpeningsFilter{month.first, month.last, type, building, room};
    };
    // The default case drops 000006 and 000007, lists the doubly read 000001 once, and keeps
    // 000004 at 23:59:30 on today; rows sort by building first, so "O'Hara %" comes after "C". The
    // padded " 101 " still matches room 101, and a lone "%" matches nothing, so filter text is not
    // taken as a pattern.
    const Case cases[] = {
        {"the default: the last 31 days and today, by building, room, type, card, user and time, a "
         "record read twice once, the end day to its last second",
         month,
         {u"A 101 000001 05-10 09:00:00"_s, u"A 101 000002 05-09 08:00:00"_s,
          u"A 102 000004 05-10 23:59:30"_s, u"A 102 000005 04-09 00:00:00"_s,
          u"B 101 000003 05-08 07:00:00"_s, u"C 101 000009 05-02 12:00:00"_s,
          u"O'Hara % 1_1 000008 05-01 12:00:00"_s}},
        {"building and room narrow together",
         with({}, u"A"_s, u"101"_s),
         {u"A 101 000001 05-10 09:00:00"_s, u"A 101 000002 05-09 08:00:00"_s}},
        {"a room alone is that room in every building",
         with({}, {}, u" 101 "_s),
         {u"A 101 000001 05-10 09:00:00"_s, u"A 101 000002 05-09 08:00:00"_s,
          u"B 101 000003 05-08 07:00:00"_s, u"C 101 000009 05-02 12:00:00"_s}},
        {"a card type lists only its own rows",
         with(u"Master card"_s, {}, {}),
         {u"A 101 000002 05-09 08:00:00"_s}},
        {"another letter case is another type", with(u"master card"_s, {}, {}), {}},
        {"a quote and a percent sign are only text",
         with({}, u"O'Hara %"_s, u"1_1"_s),
         {u"O'Hara % 1_1 000008 05-01 12:00:00"_s}},
        {"a pattern sign matches nothing else", with({}, u"%"_s, {}), {}},
        {"one end day",
         {today, today, {}, {}, {}},
         {u"A 101 000001 05-10 09:00:00"_s, u"A 102 000004 05-10 23:59:30"_s}},
        {"begin after end lists nothing", {today, today.addDays(-1), {}, {}, {}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(listed(openingHistory(db(), c.filter)), c.expected);
    }
}

// Four openings of one card go into the openings table with record numbers bound as text; the
// expected order 1, 1, 9, 10 shows they are compared as numbers, not as strings where "10" would
// come before "9", and equal numbers come newest first.
TEST_P(OpeningHistoryTest, TheLastCardIsListedByRecordNumberThenNewestFirst)
{
    const struct
    {
        const char* id;
        QDateTime time;
    } rows[] = {{"10", at(5, 1, 8, 0)}, {"9", at(5, 1, 7, 0)}, {"1", at(5, 1, 6, 0)}, {"1", at(5, 2, 6, 0)}};
    for (const auto& row : rows)
        db().exec(
            u"INSERT INTO openings (CardID, BuildingName, RoomNo, CardType, CardNo, UserName, OpeningsTm) "
            u"VALUES (?,?,?,?,?,?,?)"_s,
            {QString::fromLatin1(row.id), u"A"_s, u"101"_s, u"Guest card"_s, u"000001"_s, u"Holder"_s,
             db().timeValue(row.time)});
    QStringList order;
    for (const OpeningRow& row : lastCardOpenings(db()))
        order.append(row.cardId + u' ' + row.time.toString(u"dd HH"_s));
    EXPECT_EQ(order, (QStringList{u"1 02 06"_s, u"1 01 06"_s, u"9 01 07"_s, u"10 01 08"_s}));
}

FRONTDESK_ON_BOTH_BACKENDS(OpeningHistoryTest);
