// frontdesk-cli killed at every step of a card write: after each encoder call, and just before each
// statement that writes to the database. Whatever the moment, the register and the card agree: a
// card that a lock takes is in the register, and a card recorded is on the card or listed as one that
// may open. Reading the card then settles the register by what the card holds.

#include "CliFixture.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {
class KillSweepTest : public CliFixture
{
protected:
    // A fresh card for each run, so that each run's card tells only of that run.
    QString layNewCard()
    {
        const QString serial = u"C0DE%1"_s.arg(m_cardsLaid++, 4, 16, QChar(u'0')).toUpper();
        EXPECT_EQ(store.newCard(CardKind::Classic1K, false, {}, serial), serial);
        EXPECT_TRUE(store.place(serial));
        return serial;
    }

    // The number of the card a lock takes from the card's main copy: this hotel's code, a kind that
    // is recorded, the format tag, the checksum's low byte. Empty for anything else.
    QString workingKey(const QString& serial)
    {
        const QByteArray copy = store.raw(serial).mid(52 * 16, 48);
        const QByteArray hotel =
            QByteArray::fromHex(scalar(u"SELECT auth_code FROM syspar"_s).toString().toLatin1());
        if (copy.size() != 48 || copy.left(3) != hotel || copy.mid(44, 4) != QByteArray::fromHex("01010205"))
            return {};
        const auto kind = static_cast<std::uint8_t>(copy.at(3));
        if (kind == 0x0D || kind == 0x0E)
            return QString::fromLatin1(copy.mid(9, 3).toHex().toUpper());
        if (kind == 0x0C)
            return QString::fromLatin1(copy.mid(4, 3).toHex().toUpper());
        return {};
    }

    QSet<QString> registered()
    {
        QSet<QString> numbers;
        QSqlQuery query = db().exec(u"SELECT Black_CardNo FROM blacklist"_s);
        while (query.next())
            numbers.insert(query.value(0).toString().toUpper());
        return numbers;
    }
    QSet<QString> pending(const QString& serial)
    {
        QSet<QString> numbers;
        QSqlQuery query = db().exec(u"SELECT CardNo FROM card_writes WHERE Serial=?"_s, {serial});
        while (query.next())
            numbers.insert(query.value(0).toString().toUpper());
        return numbers;
    }

    // The promise, for the card of one run and the register rows that run left.
    void expectRegisterTrue(const QString& serial, const QSet<QString>& before, const std::string& when)
    {
        const QString key = workingKey(serial);
        const QSet<QString> now = registered();
        if (!key.isEmpty()) {
            EXPECT_TRUE(now.contains(key))
                << when << ": a working card " << key.toStdString() << " that the register does not hold";
        }
        const QSet<QString> mayOpen = pending(serial);
        for (const QString& added : now - before)
            EXPECT_TRUE(added == key || mayOpen.contains(added))
                << when << ": card " << added.toStdString() << " recorded, on no card and not listed";
    }

    struct Tally
    {
        int runs = 0;
        int killed = 0;
        int workingCards = 0;
        int leftPending = 0;
    };

    // Runs `command` killed at 1, 2, ... of `variable` until a run ends by itself; after each, the
    // register is checked, then the card read (which settles it) and checked again.
    Tally sweep(const QStringList& command, const char* variable)
    {
        Tally tally;
        for (int at = 1; at < 200; ++at) {
            const QString serial = layNewCard();
            const QSet<QString> before = registered();
            extraEnvironment.insert(QString::fromLatin1(variable), QString::number(at));
            const CliRun run = cli(command);
            extraEnvironment.clear();
            ++tally.runs;
            const std::string when = std::string(variable) + "=" + std::to_string(at);
            expectRegisterTrue(serial, before, when);
            if (!workingKey(serial).isEmpty())
                ++tally.workingCards;
            if (!pending(serial).isEmpty())
                ++tally.leftPending;

            const CliRun read = cli({u"read-card"_s});
            EXPECT_TRUE(pending(serial).isEmpty()) << when << ": the card was read and still pending\n"
                                                   << read;
            expectRegisterTrue(serial, before, when + ", read");
            if (run.exitCode != -1) {
                EXPECT_EQ(run.exitCode, 0) << when << "\n" << run;
                break;
            }
            ++tally.killed;
        }
        return tally;
    }

    const QStringList guestCard{u"guest-card"_s, u"new"_s, u"--building"_s, u"Main"_s,
                                u"--rooms"_s,    u"101"_s, u"--name"_s,     u"Ann"_s,
                                u"--id"_s,       u"P-1"_s, u"--nights"_s,   u"2"_s};
    const QStringList floorCard{u"staff-card"_s, u"floor"_s,       u"--holder"_s, u"Housekeeper"_s,
                                u"--building"_s, u"Main"_s,        u"--floors"_s, u"1"_s,
                                u"--period1"_s,  u"08:00-20:00"_s, u"--end"_s,    u"2024-06-30 00:00"_s};

private:
    int m_cardsLaid = 0;
};
} // namespace

TEST_P(KillSweepTest, AGuestCardKilledAtAnyEncoderCallOrDatabaseWriteLeavesTheRegisterTrue)
{
    for (const char* variable : {"FRONTDESK_TEST_KILL_AFTER_CALL", "FRONTDESK_TEST_KILL_AT_WRITE"}) {
        const Tally tally = sweep(guestCard, variable);
        EXPECT_GT(tally.killed, 3) << variable;
        // Some kills land between the write and its confirmation: the card works and is listed.
        if (std::string(variable) == "FRONTDESK_TEST_KILL_AFTER_CALL") {
            EXPECT_GT(tally.workingCards, 0);
        }
        std::printf("%s on %s: %d runs, %d killed, %d working cards, %d left pending\n", variable,
                    GetParam() == Backend::Postgres ? "PostgreSQL" : "SQLite", tally.runs, tally.killed,
                    tally.workingCards, tally.leftPending);
    }
}

TEST_P(KillSweepTest, AStaffFloorCardKilledAtAnyEncoderCallLeavesTheRegisterTrue)
{
    const Tally tally = sweep(floorCard, "FRONTDESK_TEST_KILL_AFTER_CALL");
    EXPECT_GT(tally.killed, 3);
}

FRONTDESK_ON_BOTH_BACKENDS(KillSweepTest);
