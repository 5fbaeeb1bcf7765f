#include "FrontDeskCli.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "core/settings/Installation.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    settleLocalTimeZone();
    const std::unique_ptr<QCoreApplication> app = makeCliApplication(argc, argv);
    SystemClock clock;
    SeededRandom random(freshSeed());
    FrontDeskCli cli(stdout, stderr, clock, random, systemRandom());
    return cli.run(QCoreApplication::arguments().mid(1),
                   Installation::defaultFolder(QCoreApplication::applicationDirPath()));
}
