#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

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

// Global options may stand anywhere; each option at most once ("--name value" or "--name=value"). An option
// the command does not take, a missing value or a wrong number of words is wrong usage: nothing, and the
// reason in `error`.
std::optional<CliArguments> parseCliArguments(const QStringList& arguments, QString* error);

// The usage text, printed for --help and after wrong usage.
QString cliUsage();
