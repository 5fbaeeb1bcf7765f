// Moving a hotel's SQLite database to a PostgreSQL server.
#include "FrontDeskCli.h"

#include "core/db/ServerAddress.h"
#include "core/db/TDm.h"
#include "core/ops/desk/DatabaseMove.h"
#include "core/ops/hotel/HotelSettings.h"
#include "core/settings/ConfigKeys.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

// Each step has to pass before the next starts: the address is parsed, start runs, the current
// database must be SQLite, the server is opened, and the rows are copied. Only then is DbasePth
// changed. Any failure returns its own code and leaves the setting as it was.
int FrontDeskCli::migrate(TDm& dm)
{
    const QString to = m_args.value(u"--to"_s).trimmed();
    // A malformed --to gives no address, so the command stops at usage before start runs or
    // anything is opened.
    const std::optional<ServerAddress> address = ServerAddress::parse(to);
    if (!address)
        return usage(u"migrate needs --to postgresql://[user@]host[:port]/database"_s);
    if (const int code = start(dm, u"F1"_s); code != Success)
        return code;
    // Only a SQLite database can be moved; one already on a server is refused, and its address is
    // shown.
    if (dm.db().dialect() != SqlDialect::Sqlite)
        return fail(Refused, u"the hotel's database is on a server already: %1"_s.arg(
                                 ServerAddress::display(dm.session().databasePath)));

    QString error;
    // The raw --to text is opened, with the installation's password file. On failure, error
    // carries the reason for the message.
    const std::unique_ptr<Database> target = Database::open(to, &error, dm.installation().passwordFile());
    if (!target)
        return fail(DatabaseFailure, u"cannot reach %1: %2"_s.arg(address->stored(), error));
    const DatabaseMoveReport report = copyHotel(dm.db(), *target);
    if (!report.ok)
        return fail(DatabaseFailure, u"nothing was moved: "_s + report.error);

    QJsonObject counts;
    // Each copied table is printed as name, tab, row count, and also goes into the JSON "tables"
    // object.
    for (const auto& [table, rows] : report.tables) {
        line(table + u'\t' + QString::number(rows));
        counts.insert(table, rows);
    }
    m_document.insert(u"tables"_s, counts);
    // Only now, with every row on the server, does the desk leave its file.
    if (!HotelSettings::setSetting(dm.stores(), ConfigKeys::DbasePth, to))
        return fail(DatabaseFailure, u"the hotel was copied to %1, but DbasePth could not be written"_s.arg(
                                         address->stored()));
    // The line and JSON show address->stored(), while the setting written above holds the trimmed
    // --to text.
    line(ConfigKeys::DbasePth + u'\t' + address->stored());
    m_document.insert(ConfigKeys::DbasePth, address->stored());
    return Success;
}
