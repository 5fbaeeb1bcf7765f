#pragma once

#include <QString>

class Messages;

// An installed program's first start: its default folder does not exist yet and is made as
// --init-home makes one, operator 1's password asked here (typed twice, in password fields) rather
// than generated and printed where no one reads it.
enum class FirstStart
{
    Made,
    GivenUp,
    Failed
};

FirstStart makeFirstInstallation(const QString& home, Messages& messages);
