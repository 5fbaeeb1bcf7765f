#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class FrontDeskCli;
class TDm;

// The command line as given: global options, the command, its words and its options.
struct CliArguments
{
    QString home;
    QString operatorId;
    bool json = false;
    bool help = false;
    QString command;
    // The words after the command ("new" of guest-card).
    QStringList words;
    // The command's options with their values, by name with the dashes ("--building").
    QMap<QString, QString> options;
    // The command's options without a value ("--demo").
    QSet<QString> flags;

    bool has(const QString& option) const { return options.contains(option) || flags.contains(option); }
    QString value(const QString& option) const { return options.value(option); }
};

// One command of frontdesk-cli: the words and options it takes, its lines in the usage text, and
// what runs it.
struct CliCommand
{
    QString name;
    // Its options with a value and without one, by name without the dashes.
    QStringList valued;
    QStringList flags;
    qsizetype words;
    // More than `words` words up to this many; the command checks which of its forms it was given.
    qsizetype maxWords = -1;
    // A command whose word is a subcommand: the words it may be, and whether the command also goes
    // without one ("rooms" lists, "rooms add" adds).
    QStringList subcommands;
    bool subcommandOptional = false;
    QString help;
    // None for init-home, which makes an installation rather than work on one.
    int (FrontDeskCli::*run)(TDm&) = nullptr;
};

// Every command, in the order of the usage text (CliCommands.cpp).
const QList<CliCommand>& cliCommands();
// The command of that name; nothing for any other word.
const CliCommand* cliCommand(const QString& name);

// Global options may stand anywhere; each option at most once ("--name value" or "--name=value"). An option
// the command does not take, a missing value or a wrong number of words is wrong usage: nothing, and the
// reason in `error`.
std::optional<CliArguments> parseCliArguments(const QStringList& arguments, QString* error);

// The usage text, printed for --help and after wrong usage.
QString cliUsage();
