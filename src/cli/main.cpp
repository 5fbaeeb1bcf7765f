#include "FrontDeskCli.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    FrontDeskCli cli(stdout, stderr);
    return cli.run(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath());
}
