// frontdesk-cli as the tests run it: the same command line on a clock that stands still and a seeded
// random source, so that a card written through it can be compared byte for byte.
//   FRONTDESK_TEST_NOW   "yyyy-MM-ddTHH:mm:ss", local time (default 2024-05-10T14:30:15)
//   FRONTDESK_TEST_SEED  a whole number for card numbers and the authorization code (default 7)
// and, to show what a program killed part-way leaves behind, stops itself with SIGKILL:
//   FRONTDESK_TEST_KILL_AFTER_CALL  N: once the N-th encoder call of a command has returned
//   FRONTDESK_TEST_KILL_AT_WRITE    N: just before the N-th statement that writes to the database
#include "FixedClock.h"
#include "ProbeEncoder.h"
#include "cli/FrontDeskCli.h"
#include "core/Random.h"
#include "core/card/CardTransactions.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/ops/desk/CardLayer.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {
[[noreturn]] void killed()
{
    std::fflush(nullptr);
    std::raise(SIGKILL);
    std::abort();
}

bool writes(const QString& sql)
{
    const QString verb = sql.trimmed().section(u' ', 0, 0).toUpper();
    return verb == u"INSERT" || verb == u"UPDATE" || verb == u"DELETE" || verb == u"COMMIT" || verb == u"END";
}

void armKillSwitches(FrontDeskCli& cli)
{
    const int afterCall = qEnvironmentVariableIntValue("FRONTDESK_TEST_KILL_AFTER_CALL");
    const int atWrite = qEnvironmentVariableIntValue("FRONTDESK_TEST_KILL_AT_WRITE");
    if (afterCall <= 0 && atWrite <= 0)
        return;
    cli.adaptCardLayers([afterCall, atWrite](TDm& dm, CardLayer& layer) {
        if (atWrite > 0) {
            // Counted from the card layer's opening: the statements of the card write itself.
            auto count = std::make_shared<int>(0);
            dm.db().observeStatements([count, atWrite](const QString& sql, const QVariantList&) {
                if (writes(sql) && ++*count == atWrite)
                    killed();
            });
        }
        if (afterCall > 0) {
            auto probe = std::make_unique<ProbeEncoder>(std::move(layer.encoder));
            probe->afterCall(afterCall, [] { killed(); });
            layer.cards.reset();
            layer.encoder = std::move(probe);
            layer.cards = std::make_unique<CardTransactions>(*layer.encoder, dm.GetAuthCard_Code(),
                                                             CardKeys::fromConfig(dm.stores()));
        }
    });
}
} // namespace

int main(int argc, char* argv[])
{
    const std::unique_ptr<QCoreApplication> app = makeCliApplication(argc, argv);
    FixedClock clock;
    if (qEnvironmentVariableIsSet("FRONTDESK_TEST_NOW"))
        clock.set(QDateTime::fromString(qEnvironmentVariable("FRONTDESK_TEST_NOW"), Qt::ISODate));
    bool seeded = false;
    std::uint64_t seed = qEnvironmentVariable("FRONTDESK_TEST_SEED").toULongLong(&seeded);
    if (!clock.now().isValid() || (qEnvironmentVariableIsSet("FRONTDESK_TEST_SEED") && !seeded)) {
        std::fputs("frontdesk-cli-test: FRONTDESK_TEST_NOW or FRONTDESK_TEST_SEED is malformed\n", stderr);
        return 2;
    }
    if (!seeded)
        seed = 7;
    SeededRandom random(seed);
    SeededRandom secrets(seed);
    FrontDeskCli cli(stdout, stderr, clock, random, secrets);
    // The hashes it makes are checked by tests, never guessed at.
    cli.hashPasswordsAt(PasswordCost::Minimum);
    armKillSwitches(cli);
    return cli.run(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath());
}
