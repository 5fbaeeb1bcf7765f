#pragma once

#include <QStringList>
#include <QTextStream>

// The commands of cardsim, apart from the process around them: arguments in, exit code out
// (0 success, 1 failure, 2 wrong usage), output and errors on the given streams.
int runCardSim(const QStringList& arguments, const QString& defaultHome, QTextStream& out, QTextStream& err);
