#include "InitHome.h"
#include "Startup.h"
#include "gui/FrontDeskApplication.h"

#include <cstring>

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        // Making an installation needs no display.
        if (std::strcmp(argv[i], "--init-home") == 0) {
            QCoreApplication app(argc, argv);
            return initHome(QCoreApplication::arguments());
        }
    }
    FrontDeskApplication app(argc, argv);
    return runFrontDesk(app);
}
