/*
 * Process entry: settles the local time zone, passes the arguments after the program name to
 * `runCardSim`, and returns its exit code.
 */
#include "CardSim.h"
#include "core/Clock.h"
#include "core/settings/Installation.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    settleLocalTimeZone();
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runCardSim(app.arguments().mid(1),
                      Installation::defaultFolder(QCoreApplication::applicationDirPath()), out, err);
}
