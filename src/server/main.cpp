// frontdesk-server: the key server for a property-management system, on an installation folder.
#include "KeyServer.h"
#include "core/Clock.h"
#include "core/ListMemory.h"
#include "core/Random.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// Written by the signal handler and read by the timer on the event loop's thread; being atomic
// lets the handler set it at any moment.
std::atomic<bool> g_stop{false};

// Only raises the flag; the event loop is quit later, by stopCheck, from ordinary code.
void requestStop(int)
{
    g_stop = true;
}

// Every message, including each request log line, goes to stderr as UTF-8 with a newline and is
// flushed at once.
void writeLine(const QString& text)
{
    const QByteArray line = text.toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
}
} // namespace

int main(int argc, char* argv[])
{
    settleLocalTimeZone();
    keepListMemoryForReuse();
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Serves key requests of a property-management system over HTTP (see docs/pms-api.md)."_s);
    parser.addHelpOption();
    parser.addOption(QCommandLineOption(
        u"home"_s, u"The installation folder (default: the program's folder)."_s, u"DIR"_s));
    parser.addOption(QCommandLineOption(
        u"config"_s,
        u"The server's configuration (JSON; default: server.json in the installation folder, if any)."_s,
        u"FILE"_s));
    // Exit code 2 marks a usage error. A positional argument is not a parser error, so errorText
    // is empty and the fixed message is used instead.
    if (!parser.parse(QCoreApplication::arguments()) || !parser.positionalArguments().isEmpty()) {
        writeLine(u"frontdesk-server: "_s +
                  (parser.errorText().isEmpty() ? u"takes no further words"_s : parser.errorText()) +
                  u" (see frontdesk-server --help)"_s);
        return 2;
    }
    // showHelp prints the help and ends the process with exit code 0.
    if (parser.isSet(u"help"_s))
        parser.showHelp(0);

    const QString home =
        parser.isSet(u"home"_s) ? parser.value(u"home"_s) : QCoreApplication::applicationDirPath();
    const QString configPath =
        parser.isSet(u"config"_s) ? parser.value(u"config"_s) : home + u"/server.json"_s;
    ServerConfig config;
    QFile file(configPath);
    // A file named with --config must be readable; the default server.json is read only if it
    // exists.
    if (parser.isSet(u"config"_s) || file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            writeLine(u"frontdesk-server: cannot read "_s + configPath);
            return 2;
        }
        QString error;
        const std::optional<ServerConfig> parsed = parseServerConfig(file.readAll(), &error);
        if (!parsed) {
            writeLine(u"frontdesk-server: "_s + configPath + u": "_s + error);
            return 2;
        }
        // Without a file the defaults hold: loopback only, port 8470 and one encoder named
        // "desk1".
        config = *parsed;
    }

    // Refused as a mistake of the configuration, before anything is opened.
    if (const std::optional<QString> exposed = exposureRefusal(config, home)) {
        writeLine(u"frontdesk-server: "_s + configPath + u": "_s + *exposed);
        return 2;
    }

    // seams keeps a pointer to clock; clock is declared before server, so it is destroyed after
    // it.
    SystemClock clock;
    ServerSeams seams;
    seams.clock = &clock;
    seams.random = [] {
        return std::make_unique<SeededRandom>(freshSeed());
    };
    seams.secrets = [] {
        return std::make_unique<SystemRandom>();
    };
    KeyServer server(Installation(home), config, seams,
                     [](const RequestLog& entry) { writeLine(entry.text()); });
    QString error;
    // Exit code 5 separates a failure to start from the configuration errors, which use 2.
    if (!server.start(&error)) {
        writeLine(u"frontdesk-server: "_s + error);
        return 5;
    }
    QStringList where;
    // Pairs each address with its port by index, stopping at the shorter list, so the line shows
    // the actual port when the configuration asks for 0.
    for (qsizetype i = 0; i < config.addresses.size() && i < server.ports().size(); ++i)
        where.append(u"%1:%2"_s.arg(config.addresses.at(i).toString()).arg(server.ports().at(i)));
    QStringList encoders;
    for (const EncoderConfig& encoder : config.encoders)
        encoders.append(encoder.name);
    writeLine(u"frontdesk-server: listening on %1 (%2), encoders %3"_s.arg(
        where.join(u", "_s), config.tls() ? u"https"_s : u"http"_s, encoders.join(u", "_s)));

    // The handlers only set g_stop; the 200 ms timer polls it and quits the loop, so shutdown
    // begins at most about 200 ms after the signal.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, &app, [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    stopCheck.start(200);
    // When exec returns, server is destroyed before app, because it was declared after it.
    return QCoreApplication::exec();
}
