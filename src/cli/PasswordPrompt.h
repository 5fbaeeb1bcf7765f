#pragma once

#include <QString>

#include <optional>

// The operator's password: the environment variable FRONTDESK_PASSWORD when it is set, else, when
// standard input is a terminal, typed at `prompt` (written to standard error) without echo. Nothing
// when neither is possible: a script must not hang waiting for input nobody gives.
std::optional<QString> operatorPassword(const QString& prompt);

// A new operator password, taken the same way from FRONTDESK_NEW_PASSWORD or typed without echo;
// typed, it is asked for twice (`prompt`, then `again`) and is nothing when the two differ. Never a
// command-line argument, which other users of the machine can read.
std::optional<QString> newOperatorPassword(const QString& prompt, const QString& again);

// A script's key-server token: the environment variable FRONTDESK_TOKEN when it is set (even empty,
// which no token is), else nothing and the password is asked for.
std::optional<QString> scriptToken();
