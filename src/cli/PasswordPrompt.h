#pragma once

#include <QString>

#include <optional>

// The operator's password: the environment variable FRONTDESK_PASSWORD when it is set, else, when
// standard input is a terminal, typed at `prompt` (written to standard error) without echo. Nothing
// when neither is possible: a script must not hang waiting for input nobody gives.
std::optional<QString> operatorPassword(const QString& prompt);
