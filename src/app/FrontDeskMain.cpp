#include "FrontDeskMain.h"

#include "AppArguments.h"
#include "InitHome.h"
#include "Startup.h"
#include "core/Clock.h"
#include "core/ListMemory.h"
#include "gui/FrontDeskApplication.h"

#include <cstdio>
#include <cstring>

namespace {
// Wrong usage: the reason and the usage text on standard error, exit code 2.
int usage(const QString& reason)
{
    std::fprintf(stderr, "frontdesk: %s\n\n%s", qUtf8Printable(reason), qUtf8Printable(appUsage()));
    return 2;
}
} // namespace

int frontDeskMain(int argc, char* argv[], Messages& messages)
{
    settleLocalTimeZone();
    keepListMemoryForReuse();
    for (int i = 1; i < argc; ++i) {
        // Making an installation needs no display, so no window system is loaded for it.
        if (std::strcmp(argv[i], "--init-home") == 0 || std::strncmp(argv[i], "--init-home=", 12) == 0) {
            QCoreApplication app(argc, argv);
            QString error;
            const std::optional<AppArguments> arguments =
                parseAppArguments(QCoreApplication::arguments(), &error);
            if (!arguments)
                return usage(error);
            if (arguments->help) {
                std::fputs(qUtf8Printable(appUsage()), stdout);
                return 0;
            }
            return initHome(*arguments);
        }
    }
    FrontDeskApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style, ...) out of the arguments by now.
    QString error;
    const std::optional<AppArguments> arguments = parseAppArguments(QCoreApplication::arguments(), &error);
    if (!arguments)
        return usage(error);
    if (arguments->help) {
        std::fputs(qUtf8Printable(appUsage()), stdout);
        return 0;
    }
    return runFrontDesk(app, arguments->home, messages);
}
