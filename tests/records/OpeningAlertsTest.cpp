// The alert rules' edges on rows put straight into the tables: a daily period across midnight and
// the minutes at its ends, a number issued again (the newer card's rules hold from then on), and a
// number nobody issued beside the stays, alone or with them.
#include "core/ops/records/OpeningAlerts.h"
#include "TestInstallation.h"
#include "core/db/Database.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
QDateTime at(int day, const QString& time)
{
    return QDateTime(QDate(2024, 5, day), QTime::fromString(time, u"HH:mm:ss"_s));
}

using Found = std::tuple<AlertKind, QString, QDateTime>;

class OpeningAlertsTest : public testing::TestWithParam<Backend>
{
protected:
    void SetUp() override
    {
        FRONTDESK_SKIP_WITHOUT_SERVER();
        made = std::make_unique<TestInstallation>();
        ASSERT_TRUE(made->ok()) << made->error().toStdString();
    }

    void issue(const QString& type, const QString& number, const QDateTime& issued,
               const QDateTime& checkIn = {}, const QDateTime& checkOut = {})
    {
        Database& db = made->db();
        db.exec(u"INSERT INTO IssCardRec (CardType, CardName, CardNO, IssueCardTime, Operator, UserName, "
                u"UserID, CheckIn, CheckOut) VALUES (?,'101',?,?,'Desk','Holder','ID',?,?)"_s,
                {type, number, db.timeValue(issued), db.timeValue(checkIn), db.timeValue(checkOut)});
    }

    void periods(const QString& number, const QDateTime& issued, const QStringList& fromTo)
    {
        Database& db = made->db();
        db.exec(u"INSERT INTO staff_periods (CardNO, IssueCardTime, StartTm, EndTm, From1, To1, From2, To2) "
                u"VALUES (?,?,?,?,?,?,?,?)"_s,
                {number, db.timeValue(issued), db.timeValue(at(1, u"00:00:00"_s)),
                 db.timeValue(at(31, u"00:00:00"_s)), fromTo.at(0), fromTo.at(1), fromTo.at(2),
                 fromTo.at(3)});
    }

    void record(const QString& typeCode, const QString& number, const QDateTime& time)
    {
        Database& db = made->db();
        db.exec(u"INSERT INTO AllOpenings (BuildingName, RoomNo, CardType, CardNo, UserName, OpeningsTm, "
                u"TypeCode, Refused) VALUES ('Main','0101','Card',?,'Holder',?,?,0)"_s,
                {number, db.timeValue(time), typeCode});
    }

    std::vector<Found> found(const QList<AlertKind>& kinds = {})
    {
        AlertsRequest request;
        request.first = QDate(2024, 5, 1);
        request.last = QDate(2024, 5, 31);
        request.kinds = kinds;
        std::vector<Found> result;
        for (const OpeningAlert& alert : openingAlerts(made->db(), request))
            result.emplace_back(alert.kind, alert.cardNo, alert.time);
        return result;
    }

    std::unique_ptr<TestInstallation> made;
};

TEST_P(OpeningAlertsTest, PeriodsAcrossMidnightTheirEndMinutesAndANumberIssuedAgain)
{
    // A night period and a short one at noon; from the 20th the number is another card's, allowed
    // all day.
    issue(u"Floor card"_s, u"E00001"_s, at(1, u"08:00:00"_s));
    periods(u"E00001"_s, at(1, u"08:00:00"_s), {u"22:00"_s, u"06:00"_s, u"12:00"_s, u"12:30"_s});
    issue(u"Floor card"_s, u"E00001"_s, at(20, u"09:00:00"_s));
    periods(u"E00001"_s, at(20, u"09:00:00"_s), {u"00:00"_s, u"23:59"_s, u"00:00"_s, u"00:00"_s});

    const struct
    {
        QDateTime time;
        bool alert;
    } cases[] = {
        {at(10, u"22:00:00"_s), false}, // the night's first minute
        {at(11, u"03:00:00"_s), false}, // after midnight
        {at(11, u"06:00:40"_s), false}, // the night's last minute counts whole
        {at(11, u"06:01:00"_s), true},  {at(11, u"11:59:59"_s), true},  {at(11, u"12:00:00"_s), false},
        {at(11, u"12:30:59"_s), false}, {at(11, u"12:31:00"_s), true},  {at(11, u"21:59:59"_s), true},
        {at(19, u"20:00:00"_s), true},  {at(21, u"20:00:00"_s), false}, // the number's newer card
    };
    std::vector<Found> expected;
    for (const auto& c : cases) {
        record(u"0E"_s, u"E00001"_s, c.time);
        if (c.alert)
            expected.emplace_back(AlertKind::StaffHours, u"E00001"_s, c.time);
    }
    EXPECT_EQ(found(), expected);
}

TEST_P(OpeningAlertsTest, StaysOfANumberIssuedAgainAndNumbersNobodyIssued)
{
    issue(u"Guest card"_s, u"D00001"_s, at(10, u"14:00:00"_s), at(10, u"14:00:00"_s), at(12, u"12:00:00"_s));
    issue(u"Guest card"_s, u"D00001"_s, at(15, u"14:00:00"_s), at(15, u"14:00:00"_s), at(17, u"12:00:00"_s));
    record(u"0D"_s, u"D00001"_s, at(11, u"10:00:00"_s)); // the first stay
    record(u"0D"_s, u"D00001"_s, at(13, u"10:00:00"_s)); // after the first check-out
    record(u"0D"_s, u"D00001"_s, at(16, u"10:00:00"_s)); // the second stay
    record(u"0D"_s, u"D00001"_s, at(18, u"10:00:00"_s)); // after the second check-out
    record(u"0D"_s, u"ABCDEF"_s, at(14, u"09:00:00"_s)); // a number nobody issued
    record(u"0B"_s, u"000000"_s, at(14, u"09:30:00"_s)); // a function card, which carries none

    const Found first{AlertKind::AfterCheckOut, u"D00001"_s, at(13, u"10:00:00"_s)};
    const Found unknown{AlertKind::UnknownCard, u"ABCDEF"_s, at(14, u"09:00:00"_s)};
    const Found second{AlertKind::AfterCheckOut, u"D00001"_s, at(18, u"10:00:00"_s)};
    EXPECT_EQ(found(), (std::vector<Found>{first, unknown, second}));
    EXPECT_EQ(found({AlertKind::UnknownCard}), std::vector<Found>{unknown});
    EXPECT_EQ(found({AlertKind::AfterCheckOut}), (std::vector<Found>{first, second}));
}

FRONTDESK_ON_BOTH_BACKENDS(OpeningAlertsTest);
} // namespace
