#include "FrontDeskCli.h"
#include "core/Clock.h"
#include "core/ListMemory.h"
#include "core/Random.h"
#include "core/settings/Installation.h"

#include <QCoreApplication>

#include <cstdio>

#include <unistd.h>

int main(int argc, char* argv[])
{
    settleLocalTimeZone();
    keepListMemoryForReuse();
    // A listing of a long history goes out in blocks of 64 KiB rather than the C library's 4 KiB
    // (a terminal still sees each line as it comes).
    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, isatty(fileno(stdout)) ? _IOLBF : _IOFBF, sizeof outputBuffer);
    const std::unique_ptr<QCoreApplication> app = makeCliApplication(argc, argv);
    SystemClock clock;
    SeededRandom random(freshSeed());
    FrontDeskCli cli(stdout, stderr, clock, random, systemRandom());
    return cli.run(QCoreApplication::arguments().mid(1),
                   Installation::defaultFolder(QCoreApplication::applicationDirPath()));
}
