#include "FrontDeskCli.h"
#include "core/Clock.h"
#include "core/Random.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SystemClock clock;
    SeededRandom random(freshSeed());
    FrontDeskCli cli(stdout, stderr, clock, random, systemRandom());
    return cli.run(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath());
}
