#include "InitHome.h"

#include "core/Clock.h"
#include "core/Random.h"
#include "core/ops/InstallationMaker.h"
#include "core/settings/Installation.h"

#include <cstdio>

using namespace Qt::StringLiterals;

int initHome(const QStringList& arguments)
{
    InstallationRequest request;
    request.home = argumentValue(arguments, u"--init-home"_s);
    request.demo = arguments.contains(u"--demo"_s);
    request.adminPassword = argumentValue(arguments, u"--admin-password"_s);
    if (request.home.isEmpty() || request.home.startsWith(u"--"_s)) {
        std::fputs("usage: frontdesk --init-home DIR [--demo] [--admin-password P]\n", stderr);
        return 2;
    }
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
