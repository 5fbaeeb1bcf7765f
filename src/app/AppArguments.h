#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The desktop program's command line, after Qt has taken its own options:
//   frontdesk [--home DIR]
//   frontdesk --init-home DIR [--demo] [--admin-password P] [--db URL]
struct AppArguments
{
    bool help = false;
    QString home;
    bool initHome = false;
    QString initHomeDir;
    bool demo = false;
    QString adminPassword;
    QString database;
};

// Nothing, and the reason in `error`, for an unknown option, a missing value, a word that is no
// option, or an option that does not go with the others.
std::optional<AppArguments> parseAppArguments(const QStringList& arguments, QString* error);

QString appUsage();
