#pragma once

#include <QDateTime>
#include <QString>

// The configured date pattern (DateFormat) uses the letters yyyy, mm, dd for the date and hh, nn, ss
// for the time, as the configuration file always had them; Qt writes months as MM and minutes as mm.
namespace DatePattern {
// The Qt date format for a configured pattern such as "yyyy-mm-dd".
QString qtFormat(const QString& configured);
// A time as the system shows and records it: the date in the configured pattern, a blank, hh:nn:ss.
QString stamp(const QDateTime& time, const QString& configured);
} // namespace DatePattern
