// frontdesk-cli as the tests run it: the same command line on a clock that stands still and a seeded
// random source, so that a card written through it can be compared byte for byte.
//   FRONTDESK_TEST_NOW   "yyyy-MM-ddTHH:mm:ss", local time (default 2024-05-10T14:30:15)
//   FRONTDESK_TEST_SEED  a whole number for card numbers and the authorization code (default 7)
#include "FixedClock.h"
#include "cli/FrontDeskCli.h"
#include "core/Random.h"

#include <QCoreApplication>

#include <cstdio>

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
    return cli.run(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath());
}
