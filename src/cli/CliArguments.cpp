/*
 * Parses the command line against the command table and builds the usage text from it. Every
 * option of every command is registered with QCommandLineParser, which parses the arguments. A
 * repeated option is then rejected, except --channel. The first positional word is looked up as
 * the command, and its remaining words are checked against that command's subcommands or word
 * counts. The options given are then sorted into flags and valued options; any the command does
 * not list is refused.
 */
#include "CliArguments.h"

#include <QCommandLineParser>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Every option of every command is known to the parser; which command may take which is checked after.
void addOptions(QCommandLineParser& parser)
{
    // The global options are seeded first, and each command's names are added only when new:
    // QCommandLineParser refuses an option whose name clashes with one added before, and
    // "building", for example, is used by many commands.
    QStringList valued{u"home"_s, u"operator"_s};
    QStringList flags{u"json"_s};
    for (const CliCommand& shape : cliCommands()) {
        for (const QString& name : shape.valued)
            if (!valued.contains(name))
                valued.append(name);
        for (const QString& name : shape.flags)
            if (!flags.contains(name))
                flags.append(name);
    }
    // Giving a value name makes the parser expect a value after the option, so "--building" with
    // nothing after it fails in parse.
    for (const QString& name : valued)
        parser.addOption(QCommandLineOption(name, QString(), u"value"_s));
    for (const QString& name : flags)
        parser.addOption(QCommandLineOption(name));
    parser.addOption(QCommandLineOption(QStringList{u"h"_s, u"help"_s}));
}
} // namespace

std::optional<CliArguments> parseCliArguments(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    addOptions(parser);
    // parse takes the first element as the program name, so one is put in front of the arguments.
    // It fails on an unknown option or a missing value, and errorText holds the reason.
    if (!parser.parse(QStringList{u"frontdesk-cli"_s} + arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }

    CliArguments parsed;
    parsed.help = parser.isSet(u"help"_s);
    // Help is answered before any other check, so "--help" alone or with any command succeeds.
    if (parsed.help)
        return parsed;
    QStringList seen;
    // optionNames lists a name once for each time it was given, in order, which is what makes a
    // repeat detectable here.
    for (const QString& name : parser.optionNames()) {
        // "--channel 1=3 --channel 2=4" is allowed; seen records "channel" once.
        if (name == u"channel"_s && seen.contains(name))
            continue;
        if (seen.contains(name)) {
            *error = u"--"_s + name + u" is given twice"_s;
            return std::nullopt;
        }
        seen.append(name);
    }
    // An option not given yields an empty string.
    parsed.home = parser.value(u"home"_s);
    parsed.operatorId = parser.value(u"operator"_s);
    parsed.json = parser.isSet(u"json"_s);
    // The parser accepts options anywhere among the words, so global options may stand before or
    // after the command.
    parsed.words = parser.positionalArguments();
    if (parsed.words.isEmpty()) {
        *error = u"no command given"_s;
        return std::nullopt;
    }
    parsed.command = parsed.words.takeFirst();
    const CliCommand* shape = cliCommand(parsed.command);
    if (!shape) {
        *error = u"unknown command "_s + parsed.command;
        return std::nullopt;
    }
    // With subcommands, the word count fields are ignored: exactly one listed word, or none when
    // optional. "rooms" and "rooms add" pass, "rooms add x" fails on two words, and "groups" alone
    // fails.
    if (!shape->subcommands.isEmpty()) {
        if (parsed.words.size() > 1 || (parsed.words.isEmpty() && !shape->subcommandOptional) ||
            (parsed.words.size() == 1 && !shape->subcommands.contains(parsed.words.first()))) {
            *error = parsed.command + u" needs one of: "_s + shape->subcommands.join(u", "_s) +
                     (shape->subcommandOptional ? u" (or none)"_s : QString());
            return std::nullopt;
        }
    } else if (parsed.words.size() < shape->words ||
               parsed.words.size() > std::max(shape->words, shape->maxWords)) {
        *error = shape->words == 0
                     ? parsed.command + u" takes no further words, not "_s + parsed.words.join(u' ')
                 : parsed.command == u"guest-card"_s ? parsed.command + u" needs new or duplicate"_s
                 : shape->maxWords > 0               ? parsed.command + u": wrong number of words"_s
                                                     : parsed.command + u" needs the card's kind"_s;
        return std::nullopt;
    }
    // seen holds each given name once, so each option is sorted exactly once; the global ones are
    // already stored in their own fields.
    for (const QString& name : seen) {
        if (name == u"home"_s || name == u"operator"_s || name == u"json"_s)
            continue;
        const QString option = u"--"_s + name;
        // Stored with the dashes, as CliArguments::has and value expect. Repeated channels arrive
        // joined: "1=3,2=4".
        if (shape->flags.contains(name)) {
            parsed.flags.insert(option);
        } else if (shape->valued.contains(name)) {
            // Channels are given one option each; every other option once.
            parsed.options.insert(option, parser.values(name).join(u','));
        } else {
            *error = parsed.command + u" does not take "_s + option;
            return std::nullopt;
        }
    }
    return parsed;
}
// A linear search over the static table; the pointer stays valid for the whole run.
const CliCommand* cliCommand(const QString& name)
{
    for (const CliCommand& command : cliCommands())
        if (command.name == name)
            return &command;
    return nullptr;
}

QString cliUsage()
{
    // The head, then each command's help text in table order, then the closing part on output and
    // exit codes.
    QString usage = uR"(Usage: frontdesk-cli [--home DIR] [--operator ID] [--json] COMMAND ...

Works on the installation folder DIR (default: the program's folder when run where it was built,
else frontdesk in the user's data folder) with its encoder settings, as the operator ID. The password is taken from FRONTDESK_PASSWORD or, on a terminal, asked for.
A script may set FRONTDESK_TOKEN to a key-server token in force instead (see api-tokens): it then
works as the token's operator, --operator may be left out, and api-tokens and operators are refused.

Commands:
)"_s;
    for (const CliCommand& command : cliCommands())
        usage += command.help;
    return usage + uR"(
Output: plain lines in the installation's language, or one JSON document with --json.
Exit codes: 0 success, 2 wrong usage, 3 refused (login, permission, a check), 4 card or encoder
failure, 5 database failure. Every failure is also written to standard error.
)"_s;
}
