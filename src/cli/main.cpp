#include "FrontDeskCli.h"
#include "core/Clock.h"
#include "core/Random.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Reports are painted with Qt Gui, which needs an application of its own kind; the command line
    // shows no window, so the platform is the one that needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SystemClock clock;
    SeededRandom random(freshSeed());
    FrontDeskCli cli(stdout, stderr, clock, random, systemRandom());
    return cli.run(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath());
}
