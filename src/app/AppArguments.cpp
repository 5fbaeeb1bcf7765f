/*
 * Turns the program's argument list into AppArguments through QCommandLineParser, and supplies the
 * usage text that goes with errors and --help. parseAppArguments checks in a fixed order: the
 * parse itself, then --help, then stray words, then the option combinations. --init-home and the
 * plain start exclude each other's options. Every refusal leaves its reason in `*error` and
 * returns nothing.
 */
#include "AppArguments.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

std::optional<AppArguments> parseAppArguments(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    // Each of these four takes a value. The description is left empty because appUsage, not the
    // parser, writes the usage text.
    for (const QString& name : {u"home"_s, u"init-home"_s, u"admin-password"_s, u"db"_s})
        parser.addOption(QCommandLineOption(name, QString(), u"value"_s));
    parser.addOption(QCommandLineOption(u"demo"_s));
    parser.addOption(QCommandLineOption(QStringList{u"h"_s, u"help"_s}));
    // Fails on an unknown option or a value-taking option given without its value. `error` must
    // point to a QString, since it is written without a check.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    AppArguments parsed;
    parsed.help = parser.isSet(u"help"_s);
    // --help returns before the later checks, so "--help stray --demo" still ends in the usage
    // text rather than an error.
    if (parsed.help)
        return parsed;
    if (!parser.positionalArguments().isEmpty()) {
        *error = u"unexpected "_s + parser.positionalArguments().join(u' ');
        return std::nullopt;
    }
    parsed.home = parser.value(u"home"_s);
    parsed.initHome = parser.isSet(u"init-home"_s);
    parsed.initHomeDir = parser.value(u"init-home"_s);
    parsed.demo = parser.isSet(u"demo"_s);
    parsed.adminPassword = parser.value(u"admin-password"_s);
    parsed.database = parser.value(u"db"_s);
    if (parsed.initHome) {
        // "--init-home --demo" takes "--demo" as the folder; surely a forgotten folder instead.
        if (parsed.initHomeDir.isEmpty() || parsed.initHomeDir.startsWith(u"--"_s)) {
            *error = u"--init-home needs a folder"_s;
            return std::nullopt;
        }
        if (parser.isSet(u"home"_s)) {
            *error = u"--home does not go with --init-home"_s;
            return std::nullopt;
        }
    } else if (parsed.demo || parser.isSet(u"admin-password"_s) || parser.isSet(u"db"_s)) {
        *error = u"--demo, --admin-password and --db go only with --init-home"_s;
        return std::nullopt;
    }
    return parsed;
}

QString appUsage()
{
    return uR"(Usage: frontdesk [--home DIR]
       frontdesk --init-home DIR [--demo] [--admin-password P] [--db postgresql://...]

--home DIR       the installation folder (default: the program's folder when run where it was
                 built, else frontdesk in the user's data folder, made on the first start)
--init-home DIR  makes a new installation folder; refuses to overwrite one. --demo adds a small
                 hotel, --admin-password sets operator 1's password (else one is generated),
                 --db puts the hotel on a PostgreSQL server (joined when the server holds one)
)"_s;
}
