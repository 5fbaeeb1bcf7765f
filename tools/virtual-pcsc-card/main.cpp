/*
 * Reads the store folder and the driver's host and port from the command line, then runs
 * runVirtualPcscCard, whose result becomes the exit code.
 */
#include "VirtualPcscCard.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Lays the card placed in a virtual card store on the virtual reader of the PC/SC service."_s);
    parser.addHelpOption();
    const QCommandLineOption store(u"store"_s, u"The virtual card store's folder."_s, u"folder"_s);
    const QCommandLineOption host(u"host"_s, u"The virtual reader driver's host."_s, u"host"_s,
                                  u"127.0.0.1"_s);
    const QCommandLineOption port(u"port"_s, u"The virtual reader driver's port."_s, u"port"_s, u"35963"_s);
    parser.addOptions({store, host, port});
    // A parse error prints the parser's message and exits with 2, as a missing store or bad port
    // does below.
    if (!parser.parse(app.arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(u"help"_s)) {
        std::fprintf(stdout, "%s", qPrintable(parser.helpText()));
        return 0;
    }
    bool ok = false;
    const uint number = parser.value(port).toUInt(&ok);
    // The port must be a number from 1 to 65535 so the cast below keeps it; "70000" converts but
    // fails here.
    if (!parser.isSet(store) || !ok || number == 0 || number > 65535) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    return runVirtualPcscCard(parser.value(store), parser.value(host), static_cast<std::uint16_t>(number));
}
