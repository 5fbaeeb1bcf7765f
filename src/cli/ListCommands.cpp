// The listings: the room board, the register of cards in circulation, the issued-card log and the
// opening records, the last two also as a report or a spreadsheet.
#include "FrontDeskCli.h"

#include "DayOptions.h"

#include "core/Clock.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"
#include "core/ops/guest/RoomBoard.h"
#include "core/ops/records/BlackList.h"
#include "core/ops/records/IssueLog.h"
#include "core/ops/records/OpeningHistory.h"
#include "core/ops/records/PendingCardWrites.h"
#include "core/settings/DatePattern.h"
#include "reports/DeskReports.h"

#include <QFileInfo>

#include <QJsonArray>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
// The room board's summary words ("Occupied:") without the colon that joins them to their numbers.
QString stateWord(const TDm& dm, int state)
{
    QString word = state == 1 ? dm.text(TextKey{"Message", "MsgKF"}) : dm.text(TextKey{"Message", "MsgRZ"});
    while (!word.isEmpty() && (word.endsWith(u':') || word.endsWith(u'\uFF1A') || word.endsWith(u' ')))
        word.chop(1);
    return word;
}

// The columns of a register or log statement as a listing writes them, in the statement's order: each
// with its JSON key and whether it holds a time. Plain, a row is its cells in that order (times
// stamped); JSON, its members in the order of their keys, as QJsonObject writes them.
class RowLayout
{
public:
    struct Column
    {
        const char* key;
        bool time;
    };

    RowLayout(std::initializer_list<Column> columns) : m_columns(columns)
    {
        for (int i = 0; i < static_cast<int>(m_columns.size()); ++i)
            m_byKey.push_back(i);
        std::sort(m_byKey.begin(), m_byKey.end(), [this](int a, int b) {
            return std::strcmp(m_columns[std::size_t(a)].key, m_columns[std::size_t(b)].key) < 0;
        });
    }

    // The row's line, its text columns copied as the database holds them.
    QByteArray plain(const ResultRow& row, const DatePattern::Stamper& stamp) const
    {
        QByteArray line;
        line.reserve(192);
        for (int i = 0; i < static_cast<int>(m_columns.size()); ++i) {
            if (i > 0)
                line += '\t';
            if (m_columns[std::size_t(i)].time)
                line += stamp(row.time(i).parts()).toUtf8();
            else
                line += row.utf8(i, m_scratch);
        }
        return line;
    }

    JsonText::Object json(const ResultRow& row) const
    {
        JsonText::Object item(2);
        for (const int i : m_byKey) {
            const Column& column = m_columns[std::size_t(i)];
            if (column.time)
                item.time(column.key, row.time(i));
            else
                item.utf8Text(column.key, row.utf8(i, m_scratch));
        }
        return item;
    }

private:
    std::vector<Column> m_columns;
    std::vector<int> m_byKey;
    mutable QByteArray m_scratch; // a column's text where the row cannot lend its own bytes
};

} // namespace

// A listing of its own process reads each page of its rows once: the cache that serves a desk's
// repeated queries (core/db/Database) would only hold the process's memory up as the rows go by. A host
// (the key server) keeps its cache.
void FrontDeskCli::readEachPageOnce(const Database& db) const
{
    if (!m_host && db.dialect() == SqlDialect::Sqlite)
        db.exec(u"PRAGMA cache_size=-2048"_s);
}

int FrontDeskCli::rooms(TDm& dm)
{
    if (m_args.words.value(0) == u"add"_s)
        return addRooms(dm);
    if (m_args.words.value(0) == u"delete"_s)
        return deleteRooms(dm);
    const QString building = m_args.value(u"--building"_s).trimmed();
    const QString floor = m_args.value(u"--floor"_s).trimmed();
    for (const QString& option : {u"--from"_s, u"--to"_s, u"--type"_s, u"--subroom"_s, u"--room"_s})
        if (m_args.has(option))
            return usage(u"rooms takes "_s + option + u" only with add or delete"_s);
    // A floor without a building is that floor of every building.
    if (const int code = start(dm, u"F2"_s); code != Success)
        return code;
    readEachPageOnce(dm.db());

    const QString buildingText = dm.text(TextKey{"label", "lb0"});
    const QString floorText = dm.text(TextKey{"label", "lb10"});
    const QString notFound = dm.text(TextKey{"Message", "MsgNotFound"});
    QStringList buildings = dm.buildingNames();
    if (!building.isEmpty()) {
        if (!buildings.contains(building))
            return fail(Refused, notFound.arg(buildingText + u": "_s + building));
        if (!floor.isEmpty() && !dm.LoadFloorOfCombo(building).contains(floor))
            return fail(Refused, notFound.arg(buildingText + u": "_s + building + u", "_s + floorText +
                                              u": "_s + floor));
        buildings = {building};
    }

    const DatePattern::Stamper stamp(dm.session().datePattern);
    line(QStringList{buildingText, dm.text(TextKey{"label", "lb1"}), floorText,
                     dm.text(TextKey{"label", "lb9"}), QString(), dm.text(TextKey{"label", "lb20"}),
                     dm.text(TextKey{"label", "CheckOut"})}
             .join(u'\t'));
    beginList("rooms");
    int total = 0;
    int occupied = 0;
    for (const QString& name : buildings) {
        const RoomBoardRows board = loadRoomBoard(dm.db(), name, floor);
        total += static_cast<int>(board.rooms.size());
        occupied += board.occupied;
        for (const RoomTile& tile : board.rooms) {
            const std::optional<RoomGuest>& guest = tile.guest;
            line(QStringList{name, tile.name, tile.floor, tile.roomType, stateWord(dm, tile.state),
                             guest ? guest->userName : QString(), guest ? stamp(guest->checkOut) : QString()}
                     .join(u'\t'));
            if (!m_json)
                continue;
            JsonText::Object room(2);
            room.text("building", name).text("floor", tile.floor);
            if (guest)
                room.object("guest", JsonText::Object(3)
                                         .time("checkIn", StoredTime::of(guest->checkIn))
                                         .time("checkOut", StoredTime::of(guest->checkOut))
                                         .text("id", guest->userId)
                                         .text("name", guest->userName));
            else
                room.value("guest", QJsonValue());
            room.value("occupied", tile.state != 1)
                .text("room", tile.name)
                .text("roomType", tile.roomType)
                .value("state", tile.state);
            listItem(room);
        }
    }
    // The board's own summary line.
    line(dm.text(TextKey{"Message", "MsgFJS"}) + QString::number(total) + u"   "_s +
         dm.text(TextKey{"Message", "MsgRZ"}) + QString::number(occupied) + u"   "_s +
         dm.text(TextKey{"Message", "MsgKF"}) + QString::number(total - occupied));
    m_document.insert(u"total"_s, total);
    m_document.insert(u"occupied"_s, occupied);
    m_document.insert(u"vacant"_s, total - occupied);
    return Success;
}

int FrontDeskCli::blacklist(TDm& dm)
{
    const QString type = m_args.value(u"--type"_s).trimmed();
    const QString room = m_args.value(u"--room"_s).trimmed();
    if (const int code = start(dm, u"F2"_s); code != Success)
        return code;
    readEachPageOnce(dm.db());

    const QString& guest = m_names.guest();
    QList<BlackListScope> listings;
    if (type.isEmpty() || type == guest) {
        // The window's two listings one after the other: guest cards by room, then staff cards by kind.
        listings.append(BlackListScope{guest, guest, room, {}});
        if (type.isEmpty() && room.isEmpty())
            listings.append(BlackListScope{kAnyStaffCard, guest, {}, {}});
    } else {
        if (!room.isEmpty())
            return usage(u"--room lists guest cards; it does not go with --type "_s + type);
        listings.append(BlackListScope{type, guest, {}, {}});
    }

    const DatePattern::Stamper stamp(dm.session().datePattern);
    line(QStringList{dm.text(TextKey{"label", "lb0"}), dm.text(TextKey{"label", "lb1"}),
                     dm.text(TextKey{"label", "lb39"}), dm.text(TextKey{"label", "lb20"}),
                     dm.text(TextKey{"label", "lb17"}), dm.text(TextKey{"label", "lb19"}),
                     dm.text(TextKey{"label", "lb18"}), dm.text(TextKey{"label", "lb24"}),
                     dm.text(TextKey{"label", "CheckOut"})}
             .join(u'\t'));
    beginList("cards");
    const RowLayout layout{{"building", false},  {"room", false},     {"staffId", false},
                           {"staffName", false}, {"cardType", false}, {"cardNumber", false},
                           {"issueTime", true},  {"checkIn", true},   {"checkOut", true}};
    const auto write = [&](const ResultRow& row) {
        if (m_json)
            listItem(layout.json(row));
        else
            line(layout.plain(row, stamp));
    };
    for (const BlackListScope& scope : listings)
        forEachBlackListRow(dm.db(), scope, write);
    return Success;
}

int FrontDeskCli::cardRegister(TDm& dm)
{
    if (!m_args.has(u"--pending"_s))
        return blacklist(dm);
    if (const int code = start(dm, u"F2"_s); code != Success)
        return code;
    // Cards whose rows were made before they were written and never confirmed: each may open its
    // doors until the card is read (which settles it) or cleared.
    const DatePattern::Stamper stamp(dm.session().datePattern);
    const QString mayOpen = dm.text(TextKey{"Message", "MsgPendingMayOpen"});
    line(QStringList{dm.text(TextKey{"label", "lb19"}), dm.text(TextKey{"label", "lb17"}), u"Serial"_s,
                     dm.text(TextKey{"label", "lb18"}), u"Operator"_s, u"State"_s}
             .join(u'\t'));
    QJsonArray cards;
    for (const PendingCardWrite& write : PendingCardWrites::list(dm.db())) {
        line(QStringList{write.cardNumber, write.cardType, write.serial, stamp(write.started),
                         write.operatorName, mayOpen}
                 .join(u'\t'));
        cards.append(QJsonObject{{u"cardNumber"_s, write.cardNumber},
                                 {u"cardType"_s, write.cardType},
                                 {u"serial"_s, write.serial},
                                 {u"started"_s, write.started.toString(Qt::ISODate)},
                                 {u"operator"_s, write.operatorName},
                                 {u"state"_s, u"mayOpen"_s}});
    }
    m_document.insert(u"pending"_s, cards);
    return Success;
}

namespace {
// --pdf and --xlsx name a file.
bool fileOptionsNamed(const CliArguments& args)
{
    for (const QString& option : {u"--pdf"_s, u"--xlsx"_s})
        if (args.has(option) && args.value(option).trimmed().isEmpty())
            return false;
    return true;
}
} // namespace

int FrontDeskCli::issueLog(TDm& dm)
{
    if (!fileOptionsNamed(m_args))
        return usage(u"--pdf and --xlsx need a file name"_s);
    DayOptions days;
    if (const int code = readDays(days); code != Success)
        return code;
    // As the menu item m7: any operator who is logged in.
    if (const int code = start(dm, QString()); code != Success)
        return code;
    readEachPageOnce(dm.db());

    const QDate today = dm.clock().now().date();
    IssueLogQuery query{days.first(today), days.last(today), {}};
    const QString type = m_args.value(u"--type"_s).trimmed();
    // The window's "all" entry stands for every type.
    if (type != m_names.all)
        query.cardType = type;

    const DatePattern::Stamper stamp(dm.session().datePattern);
    line(dm.texts(IssueLogHeadings).join(u'\t'));
    m_document.insert(u"from"_s, query.first.toString(Qt::ISODate));
    m_document.insert(u"to"_s, query.last.toString(Qt::ISODate));
    beginList("records");
    // Only a report holds the rows: it needs them all before its first page.
    const bool report = m_args.has(u"--pdf"_s) || m_args.has(u"--xlsx"_s);
    QList<IssueLogRow> rows;
    const RowLayout layout{{"cardType", false}, {"cardName", false}, {"cardNumber", false},
                           {"issueTime", true}, {"operator", false}, {"userName", false},
                           {"userId", false},   {"checkIn", true},   {"checkOut", true}};
    forEachIssueLogRow(dm.db(), query, [&](const ResultRow& row) {
        if (report)
            rows.append(IssueLogRow{row.text(0), row.text(1), row.text(2), row.time(3).toDateTime(),
                                    row.text(4), row.text(5), row.text(6), row.time(7).toDateTime(),
                                    row.time(8).toDateTime()});
        if (m_json)
            listItem(layout.json(row));
        else
            line(layout.plain(row, stamp));
    });
    if (!report)
        return Success;
    return writeReportFiles(dm, issueLogReport(dm, rows));
}

int FrontDeskCli::openings(TDm& dm)
{
    if (!fileOptionsNamed(m_args))
        return usage(u"--pdf and --xlsx need a file name"_s);
    const bool lastCard = m_args.flags.contains(u"--last-card"_s);
    for (const QString& option : {u"--from"_s, u"--to"_s, u"--type"_s, u"--building"_s, u"--room"_s})
        if (lastCard && m_args.has(option))
            return usage(u"--last-card lists the card read last; it does not go with "_s + option);
    DayOptions days;
    if (const int code = readDays(days); code != Success)
        return code;
    // As the menu item m6.
    if (const int code = start(dm, u"F6"_s); code != Success)
        return code;
    readEachPageOnce(dm.db());

    const DatePattern::Stamper stamp(dm.session().datePattern);
    QStringList headings = dm.texts(OpeningHeadings);
    if (lastCard)
        headings.prepend(dm.text(TextKey{"label", "RecordNo"}));
    // Only a report holds the rows: it needs them all before its first page.
    const bool report = m_args.has(u"--pdf"_s) || m_args.has(u"--xlsx"_s);
    QList<OpeningRow> rows;
    int count = 0;
    const auto write = [&](const OpeningRow& row, const StoredTime& time) {
        ++count;
        QStringList cells{row.building, row.room,     row.cardType,
                          row.cardNo,   row.userName, stamp(time.parts())};
        if (lastCard)
            cells.prepend(row.cardId);
        line(cells.join(u'\t'));
        if (!m_json)
            return;
        JsonText::Object record(2);
        record.text("building", row.building).text("cardNumber", row.cardNo).text("cardType", row.cardType);
        if (lastCard)
            record.text("recordNumber", row.cardId);
        record.text("room", row.room).time("time", time).text("userName", row.userName);
        listItem(record);
    };

    if (lastCard) {
        line(headings.join(u'\t'));
        beginList("records");
        rows = lastCardOpenings(dm.db());
        for (const OpeningRow& row : std::as_const(rows))
            write(row, StoredTime::of(row.time));
    } else {
        const QDate today = dm.clock().now().date();
        OpeningsFilter filter = OpeningsFilter::lastMonth(today);
        filter.first = days.first(today);
        filter.last = days.last(today);
        const QString type = m_args.value(u"--type"_s).trimmed();
        // The filter's "all" entry stands for every type.
        if (type != m_names.all)
            filter.cardType = type;
        filter.building = m_args.value(u"--building"_s);
        filter.room = m_args.value(u"--room"_s);
        m_document.insert(u"from"_s, filter.first.toString(Qt::ISODate));
        m_document.insert(u"to"_s, filter.last.toString(Qt::ISODate));
        line(headings.join(u'\t'));
        beginList("records");
        const RowLayout layout{{"building", false},   {"room", false},     {"cardType", false},
                               {"cardNumber", false}, {"userName", false}, {"time", true}};
        forEachOpeningInHistory(dm.db(), filter, [&](const ResultRow& result) {
            ++count;
            if (report)
                rows.append(OpeningRow{QString(), result.text(0), result.text(1), result.text(2),
                                       result.text(3), result.text(4), result.time(5).toDateTime()});
            if (m_json)
                listItem(layout.json(result));
            else
                line(layout.plain(result, stamp));
        });
    }
    // The window's count line.
    line(u"Openings: "_s + QString::number(count));
    m_document.insert(u"lastCard"_s, lastCard);
    m_document.insert(u"count"_s, count);
    if (!report)
        return Success;
    return writeReportFiles(dm, openingsReport(dm, rows));
}

// A template refused or a file that cannot be written ends the command as refused (ReportError, caught
// where every command's errors are).
int FrontDeskCli::writeReportFiles(TDm& dm, const DeskReport& report)
{
    if (m_args.has(u"--pdf"_s)) {
        const QString path = QFileInfo(m_args.value(u"--pdf"_s)).absoluteFilePath();
        writePdf(dm, report, path);
        m_document.insert(u"pdf"_s, path);
    }
    if (m_args.has(u"--xlsx"_s)) {
        const QString path = QFileInfo(m_args.value(u"--xlsx"_s)).absoluteFilePath();
        writeXlsx(dm, report, path);
        m_document.insert(u"xlsx"_s, path);
    }
    return Success;
}

int FrontDeskCli::readDays(DayOptions& days)
{
    const std::optional<DayOptions> read = DayOptions::read(m_args);
    if (!read)
        return usage(u"--from and --to need a day written yyyy-MM-dd"_s);
    days = *read;
    return Success;
}
