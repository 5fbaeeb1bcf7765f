/*
 * Builds an InstallationRequest and passes it to makeInstallation with the system clock and a
 * freshly seeded random source. initHome runs this for --init-home, printing each report line to
 * standard output, or the error to standard error with exit code 1.
 */
#include "InitHome.h"

#include "AppArguments.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "core/ops/desk/InstallationMaker.h"

#include <cstdio>

InstallationReport makeHome(const QString& home, bool demo, const QString& adminPassword,
                            const QString& database)
{
    InstallationRequest request;
    request.home = home;
    request.demo = demo;
    request.adminPassword = adminPassword;
    request.database = database;
    SystemClock clock;
    SeededRandom random(freshSeed());
    return makeInstallation(request, clock, random);
}

int initHome(const AppArguments& arguments)
{
    const InstallationReport report =
        makeHome(arguments.initHomeDir, arguments.demo, arguments.adminPassword, arguments.database);
    if (!report.ok) {
        std::fprintf(stderr, "frontdesk: %s\n", qUtf8Printable(report.error));
        return 1;
    }
    for (const QString& line : report.lines)
        std::printf("%s\n", qUtf8Printable(line));
    return 0;
}
