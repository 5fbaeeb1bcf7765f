// Every statement the desk runs per card, per board refresh and per listing, as the operations run
// it, put to SQLite's EXPLAIN QUERY PLAN: none may read a table from end to end or sort its rows in a
// temporary tree where an index could hand them over in order. A listing of a hotel with a long
// history would otherwise slow with every card ever written.

#include "DeskFixture.h"
#include "core/encoder/VirtualCardStore.h"
#include "core/ops/guest/GuestCard.h"
#include "core/ops/guest/RoomBoard.h"
#include "core/ops/read/ReadCard.h"
#include "core/ops/records/BlackList.h"
#include "core/ops/records/IssueLog.h"
#include "core/ops/records/OpeningAlerts.h"
#include "core/ops/records/OpeningHistory.h"
#include "core/ops/records/RecordCollection.h"
#include "core/ops/records/WhoCanOpen.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/TMyXml.h"

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace {
// What an index cannot serve, and why a statement may still do it.
const std::map<QString, QString> kAllowed = {
    // One hotel-wide row each.
    {u"SCAN syspar"_s, u"one row"_s},
    {u"SCAN LossTab"_s, u"one row"_s},
    // The card read last: at most the card's 210 records, all of them listed.
    {u"SCAN openings"_s, u"one card's records"_s},
};

// The card read last: its records, at most 210, all listed in the order of their record numbers.
bool lastCardOrder(const QString& sql, const QString& detail)
{
    return sql.contains(u"FROM openings"_s) && detail == u"USE TEMP B-TREE FOR ORDER BY"_s;
}

// The history is ordered by building and room but searched by time: no single index serves both, so
// the rows of the time range (read from the covering index) are grouped and sorted.
bool historyGrouping(const QString& sql, const QString& detail)
{
    return sql.contains(u"FROM AllOpenings"_s) && detail.startsWith(u"USE TEMP B-TREE FOR"_s);
}

// A search while the operator types is narrowed by the typed prefix and then put newest first: the
// prefix range and the order cannot come from one index, and the range leaves few rows to sort.
bool prefixSearchOrder(const QString& sql, const QString& detail)
{
    return sql.contains(u" LIKE "_s) && detail.startsWith(u"USE TEMP B-TREE FOR ORDER BY"_s);
}

// The listings put cards of the same second in number order: the index hands the rows over by time,
// and only the few that share a second are sorted.
bool sameSecondOrder(const QString& detail)
{
    return detail == u"USE TEMP B-TREE FOR RIGHT PART OF ORDER BY"_s;
}

class QueryPlanTest : public DeskFixture
{
public:
    QueryPlanTest() : DeskFixture(false, 23) {}

    void SetUp() override
    {
        DeskFixture::SetUp();
        addBuilding(u"Tower"_s, u"1"_s);
        addFloor(u"Tower"_s, u"3"_s, u"3"_s);
        addRoom(u"Tower"_s, u"3"_s, u"305"_s, u"5"_s);
        openCardLayer();
        VirtualCardStore& store = encoder.store();
        store.place(store.newCard(CardKind::Classic1K, false));
        logInAs(u"1"_s, u"Admin"_s);
        names = CardTypeNames::read(*dm->stores().LanguageStore());
        db().observeStatements([this](const QString& sql, const QVariantList& values) {
            if (!sql.startsWith(u"INSERT"_s) && !sql.startsWith(u"EXPLAIN"_s))
                statements.append({sql, values});
        });
    }

    // The plan's lines that no index serves and no reason allows. Conditions joined by OR that the
    // engine does not search one by one leave all but the first column of the index unused.
    QStringList faults(const QString& sql, const QVariantList& values)
    {
        QStringList found;
        QSqlQuery plan = db().exec(u"EXPLAIN QUERY PLAN "_s + sql, values);
        bool searchedOneByOne = false;
        bool searchedByNumber = false;
        while (plan.next()) {
            const QString detail = plan.value(3).toString();
            searchedOneByOne = searchedOneByOne || detail.startsWith(u"MULTI-INDEX OR"_s);
            searchedByNumber = searchedByNumber || detail.contains(u"(Black_CardNo=?"_s);
            const bool scan = detail.startsWith(u"SCAN "_s) && !detail.contains(u"COVERING INDEX"_s);
            const bool sort = detail.startsWith(u"USE TEMP B-TREE"_s);
            if ((!scan && !sort) || kAllowed.contains(detail) || historyGrouping(sql, detail) ||
                prefixSearchOrder(sql, detail) || lastCardOrder(sql, detail) || sameSecondOrder(detail))
                continue;
            found.append(detail);
        }
        // A card's rows are reached through its number, never through all the cards of its type.
        if (sql.contains(u"Black_CardNo=?"_s) && !searchedByNumber)
            found.append(u"the register searched without the card number"_s);
        if (sql.contains(u" OR "_s, Qt::CaseInsensitive) && !searchedOneByOne)
            found.append(u"conditions joined by OR"_s);
        return found;
    }

    CardTypeNames names;
    QList<std::pair<QString, QVariantList>> statements;
};

TEST_F(QueryPlanTest, EveryStatementPerCardBoardAndListingUsesAnIndex)
{
    // Per card: a guest card written and read back.
    GuestCardRequest request;
    request.building = u"Tower"_s;
    request.rooms = u"305"_s;
    request.guestName = u"Guest"_s;
    request.checkOut = clock.now().addDays(2);
    GuestCard guestCard(*dm, cards, names);
    ASSERT_TRUE(guestCard.issue(request).ok());
    ReadCard reader(*dm, cards);
    reader.read();
    RecordCollection collection(*dm, cards);
    collection.cardTypeName(u"99"_s, u"123456"_s);

    // Per board refresh, with the timer's work.
    loadRoomBoard(db(), u"Tower"_s, QString());
    loadRoomBoard(db(), u"Tower"_s, u"3"_s);
    roomGuest(db(), u"Tower"_s, u"305"_s);
    releaseExpiredStays(db(), clock.now(), names.guest(), true);

    // Per listing, every form.
    const QString guest = names.guest();
    for (const BlackListScope& scope :
         {BlackListScope{guest, guest, {}, {}}, BlackListScope{guest, guest, u"305"_s, u"Tower"_s},
          BlackListScope{kAnyStaffCard, guest, {}, {}}, BlackListScope{u"Master"_s, guest, {}, {}}}) {
        blackListRows(db(), scope);
        blackListSearch(db(), scope, u"Ab"_s);
        blackListSearch(db(), scope, QString());
    }
    IssueLogQuery log = IssueLogQuery::lastMonth(clock.now().date());
    issueLogRows(db(), log);
    log.cardType = guest;
    issueLogRows(db(), log);
    OpeningsFilter filter = OpeningsFilter::lastMonth(clock.now().date());
    openingHistory(db(), filter);
    filter.cardType = guest;
    filter.building = u"Tower"_s;
    filter.room = u"305"_s;
    openingHistory(db(), filter);
    lastCardOpenings(db());

    // Per door asked about: the parts of the register filed under a room, a floor and a building.
    WhoCanOpen who(*dm, names);
    who.answer(who.roomLock(u"Tower"_s, u"305"_s), clock.now());
    who.answer(who.floorDoor(u"Tower"_s, u"3"_s), clock.now());
    who.answer(who.buildingDoor(u"Tower"_s), clock.now());

    // The timer's changes, once the guest card's stay has ended (before, it only looked).
    releaseExpiredStays(db(), clock.now().addDays(3), names.guest(), true);

    // A card cleared: its rows leave the register by number and type.
    ASSERT_TRUE(reader.clear().cleared);

    ASSERT_GT(statements.size(), 20);
    for (const auto& [sql, values] : std::as_const(statements)) {
        const QStringList found = faults(sql, values);
        EXPECT_TRUE(found.isEmpty()) << sql.toStdString() << "\n  " << found.join(u"\n  "_s).toStdString();
    }
}

// The alerts over a long history of records: each rule starts from the few cards or attempts it is
// about and reaches their records by card number, never by reading every record of the range (a
// scan, the range of the time index, or a skip over every number in it).
TEST_F(QueryPlanTest, EveryAlertRuleReachesTheRecordsByCardOrByRefusedAttempt)
{
    AlertsRequest request;
    request.first = clock.now().date().addDays(-30);
    request.last = clock.now().date();
    openingAlerts(db(), request);

    QStringList refusedSearches;
    // One statement for the rules that start from the recorded numbers (the stays and the unknown
    // numbers), one each for the refused attempts, the periods, the hotel-wide cards and the lost ones.
    ASSERT_GE(statements.size(), 5);
    for (const auto& [sql, values] : std::as_const(statements)) {
        QSqlQuery plan = db().exec(u"EXPLAIN QUERY PLAN "_s + sql, values);
        while (plan.next()) {
            const QString detail = plan.value(3).toString();
            const bool everyRecord = detail.startsWith(u"SCAN a"_s) || detail.startsWith(u"SCAN o"_s) ||
                                     detail.startsWith(u"SCAN AllOpenings"_s) ||
                                     detail.contains(u"allopenings_time_"_s) || detail.contains(u"ANY("_s);
            EXPECT_FALSE(everyRecord) << sql.toStdString() << "\n  " << detail.toStdString();
            if (detail.contains(u"allopenings_refused"_s))
                refusedSearches.append(detail);
        }
    }
    // The refused attempts of a range, found among the refused records only.
    EXPECT_EQ(refusedSearches.size(), 1) << refusedSearches.join(u"\n"_s).toStdString();
}

// The check itself: the statements the index step replaced would fail it.
TEST_F(QueryPlanTest, AScanOrASortWhereAnIndexCouldServeIsFound)
{
    EXPECT_FALSE(faults(u"SELECT Black_CardNo FROM blacklist WHERE Black_Type<>? ORDER BY Black_Type, "
                        u"Black_IssueTm DESC"_s,
                        {u"Guest"_s})
                     .isEmpty());
    EXPECT_FALSE(faults(u"DELETE FROM blacklist WHERE Black_Type=? AND (CheckOut<? OR CheckOut IS NULL)"_s,
                        {u"Guest"_s, u"2024-01-01 00:00:00"_s})
                     .isEmpty());
    EXPECT_FALSE(
        faults(u"SELECT Black_CardNo FROM blacklist WHERE Black_RoomName LIKE ?"_s, {u"30%"_s}).isEmpty());
    EXPECT_FALSE(
        faults(u"DELETE FROM blacklist WHERE Black_CardNo=? AND Black_Type=?"_s, {u"123"_s, u"Guest"_s})
            .isEmpty());
    EXPECT_TRUE(faults(u"SELECT Black_CardNo FROM blacklist WHERE Black_Type=? AND CheckOut<?"_s,
                       {u"Guest"_s, u"2024-01-01 00:00:00"_s})
                    .isEmpty());
}
} // namespace
