#include "InitHome.h"

#include "AppArguments.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "core/ops/InstallationMaker.h"

#include <cstdio>

int initHome(const AppArguments& arguments)
{
    InstallationRequest request;
    request.home = arguments.initHomeDir;
    request.demo = arguments.demo;
    request.adminPassword = arguments.adminPassword;
    SystemClock clock;
    SeededRandom random(freshSeed());
    const InstallationReport report = makeInstallation(request, clock, random);
    if (!report.ok) {
        std::fprintf(stderr, "frontdesk: %s\n", qUtf8Printable(report.error));
        return 1;
    }
    for (const QString& line : report.lines)
        std::printf("%s\n", qUtf8Printable(line));
    return 0;
}
