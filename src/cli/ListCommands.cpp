// The listings: the room board, the register of cards in circulation, the issued-card log and the
// opening records, the last two also as a report or a spreadsheet.
#include "FrontDeskCli.h"

#include "core/Clock.h"
#include "core/db/TDm.h"
#include "core/ops/BlackList.h"
#include "core/ops/IssueLog.h"
#include "core/ops/OpeningHistory.h"
#include "core/ops/RoomBoard.h"
#include "core/settings/DatePattern.h"
#include "reports/DeskReports.h"

#include <QFileInfo>

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {
QJsonValue jsonTime(const QDateTime& time)
{
    return time.isValid() ? QJsonValue(time.toString(Qt::ISODate)) : QJsonValue();
}

// The room board's summary words ("Occupied:") without the colon that joins them to their numbers.
QString stateWord(const TDm& dm, int state)
{
    QString word = state == 1 ? dm.text(TextKey{"Message", "MsgKF"}) : dm.text(TextKey{"Message", "MsgRZ"});
    while (!word.isEmpty() && (word.endsWith(u':') || word.endsWith(u'\uFF1A') || word.endsWith(u' ')))
        word.chop(1);
    return word;
}

std::optional<QDate> dateOption(const CliArguments& args, const QString& option)
{
    if (!args.has(option))
        return QDate();
    const QDate date = QDate::fromString(args.value(option), u"yyyy-MM-dd"_s);
    if (!date.isValid())
        return std::nullopt;
    return date;
}
} // namespace

int FrontDeskCli::rooms(TDm& dm)
{
    const QString building = m_args.value(u"--building"_s).trimmed();
    const QString floor = m_args.value(u"--floor"_s).trimmed();
    for (const QString& option : {u"--from"_s, u"--to"_s, u"--type"_s, u"--subroom"_s, u"--room"_s})
        if (m_args.has(option))
            return usage(u"rooms takes "_s + option + u" only with add or delete"_s);
    // A floor without a building is that floor of every building.
    if (const int code = start(dm, u"F2"_s); code != Success)
        return code;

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

    const QString& pattern = dm.session().datePattern;
    line(QStringList{buildingText, dm.text(TextKey{"label", "lb1"}), floorText,
                     dm.text(TextKey{"label", "lb9"}), QString(), dm.text(TextKey{"label", "lb20"}),
                     dm.text(TextKey{"label", "CheckOut"})}
             .join(u'\t'));
    QJsonArray list;
    int total = 0;
    int occupied = 0;
    for (const QString& name : buildings) {
        const RoomBoardRows board = loadRoomBoard(dm.db(), name, floor);
        total += static_cast<int>(board.rooms.size());
        occupied += board.occupied;
        for (const RoomTile& tile : board.rooms) {
            // As the board: a vacant room shows nobody, whatever its row still holds.
            std::optional<RoomGuest> guest;
            if (tile.state != 1)
                guest = roomGuest(dm.db(), name, tile.name);
            line(QStringList{name, tile.name, tile.floor, tile.roomType, stateWord(dm, tile.state),
                             guest ? guest->userName : QString(),
                             guest ? DatePattern::stamp(guest->checkOut, pattern) : QString()}
                     .join(u'\t'));
            QJsonObject room{{u"building"_s, name},     {u"room"_s, tile.name},
                             {u"floor"_s, tile.floor},  {u"roomType"_s, tile.roomType},
                             {u"state"_s, tile.state},  {u"occupied"_s, tile.state != 1},
                             {u"guest"_s, QJsonValue()}};
            if (guest)
                room.insert(u"guest"_s, QJsonObject{{u"name"_s, guest->userName},
                                                    {u"id"_s, guest->userId},
                                                    {u"checkIn"_s, jsonTime(guest->checkIn)},
                                                    {u"checkOut"_s, jsonTime(guest->checkOut)}});
            list.append(room);
        }
    }
    // The board's own summary line.
    line(dm.text(TextKey{"Message", "MsgFJS"}) + QString::number(total) + u"   "_s +
         dm.text(TextKey{"Message", "MsgRZ"}) + QString::number(occupied) + u"   "_s +
         dm.text(TextKey{"Message", "MsgKF"}) + QString::number(total - occupied));
    m_document.insert(u"rooms"_s, list);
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

    const QString& guest = m_names.guest();
    QList<BlackListRow> rows;
    if (type.isEmpty() || type == guest) {
        // The window's two listings one after the other: guest cards by room, then staff cards by kind.
        rows = blackListRows(dm.db(), BlackListScope{guest, guest, room, {}});
        if (type.isEmpty() && room.isEmpty())
            rows += blackListRows(dm.db(), BlackListScope{kAnyStaffCard, guest, {}, {}});
    } else {
        if (!room.isEmpty())
            return usage(u"--room lists guest cards; it does not go with --type "_s + type);
        rows = blackListRows(dm.db(), BlackListScope{type, guest, {}, {}});
    }

    const QString& pattern = dm.session().datePattern;
    line(QStringList{dm.text(TextKey{"label", "lb0"}), dm.text(TextKey{"label", "lb1"}),
                     dm.text(TextKey{"label", "lb39"}), dm.text(TextKey{"label", "lb20"}),
                     dm.text(TextKey{"label", "lb17"}), dm.text(TextKey{"label", "lb19"}),
                     dm.text(TextKey{"label", "lb18"}), dm.text(TextKey{"label", "lb24"}),
                     dm.text(TextKey{"label", "CheckOut"})}
             .join(u'\t'));
    QJsonArray list;
    for (const BlackListRow& row : rows) {
        line(QStringList{row.building, row.room, row.staffId, row.staffName, row.cardType, row.cardNo,
                         DatePattern::stamp(row.issueTime, pattern), DatePattern::stamp(row.checkIn, pattern),
                         DatePattern::stamp(row.checkOut, pattern)}
                 .join(u'\t'));
        list.append(QJsonObject{{u"building"_s, row.building},
                                {u"room"_s, row.room},
                                {u"staffId"_s, row.staffId},
                                {u"staffName"_s, row.staffName},
                                {u"cardType"_s, row.cardType},
                                {u"cardNumber"_s, row.cardNo},
                                {u"issueTime"_s, jsonTime(row.issueTime)},
                                {u"checkIn"_s, jsonTime(row.checkIn)},
                                {u"checkOut"_s, jsonTime(row.checkOut)}});
    }
    m_document.insert(u"cards"_s, list);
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
    const std::optional<QDate> from = dateOption(m_args, u"--from"_s);
    const std::optional<QDate> to = dateOption(m_args, u"--to"_s);
    if (!from || !to)
        return usage(u"--from and --to need a day written yyyy-MM-dd"_s);
    // As the menu item m7: any operator who is logged in.
    if (const int code = start(dm, QString()); code != Success)
        return code;

    IssueLogQuery query = IssueLogQuery::lastMonth(dm.clock().now().date());
    if (from->isValid())
        query.first = *from;
    if (to->isValid())
        query.last = *to;
    const QString type = m_args.value(u"--type"_s).trimmed();
    // The window's "all" entry stands for every type.
    if (type != m_names.all)
        query.cardType = type;

    const QString& pattern = dm.session().datePattern;
    line(QStringList{dm.text(TextKey{"label", "lb17"}), dm.text(TextKey{"label", "lb1"}),
                     dm.text(TextKey{"label", "lb19"}), dm.text(TextKey{"label", "lb18"}),
                     dm.text(TextKey{"label", "lb21"}), dm.text(TextKey{"label", "lb47"}),
                     dm.text(TextKey{"label", "lb39"}), dm.text(TextKey{"label", "lb24"}),
                     dm.text(TextKey{"label", "CheckOut"})}
             .join(u'\t'));
    QJsonArray list;
    const QList<IssueLogRow> rows = issueLogRows(dm.db(), query);
    for (const IssueLogRow& row : rows) {
        line(QStringList{row.cardType, row.cardName, row.cardNo, DatePattern::stamp(row.issueTime, pattern),
                         row.operatorName, row.userName, row.userId, DatePattern::stamp(row.checkIn, pattern),
                         DatePattern::stamp(row.checkOut, pattern)}
                 .join(u'\t'));
        list.append(QJsonObject{{u"cardType"_s, row.cardType},
                                {u"cardName"_s, row.cardName},
                                {u"cardNumber"_s, row.cardNo},
                                {u"issueTime"_s, jsonTime(row.issueTime)},
                                {u"operator"_s, row.operatorName},
                                {u"userName"_s, row.userName},
                                {u"userId"_s, row.userId},
                                {u"checkIn"_s, jsonTime(row.checkIn)},
                                {u"checkOut"_s, jsonTime(row.checkOut)}});
    }
    m_document.insert(u"from"_s, query.first.toString(Qt::ISODate));
    m_document.insert(u"to"_s, query.last.toString(Qt::ISODate));
    m_document.insert(u"records"_s, list);
    if (!m_args.has(u"--pdf"_s) && !m_args.has(u"--xlsx"_s))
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
    const std::optional<QDate> from = dateOption(m_args, u"--from"_s);
    const std::optional<QDate> to = dateOption(m_args, u"--to"_s);
    if (!from || !to)
        return usage(u"--from and --to need a day written yyyy-MM-dd"_s);
    // As the menu item m6.
    if (const int code = start(dm, u"F6"_s); code != Success)
        return code;

    QList<OpeningListRow> rows;
    if (lastCard) {
        rows = lastCardOpenings(dm.db());
    } else {
        OpeningsFilter filter = OpeningsFilter::lastMonth(dm.clock().now().date());
        if (from->isValid())
            filter.first = *from;
        if (to->isValid())
            filter.last = *to;
        const QString type = m_args.value(u"--type"_s).trimmed();
        // The filter's "all" entry stands for every type.
        if (type != m_names.all)
            filter.cardType = type;
        filter.building = m_args.value(u"--building"_s);
        filter.room = m_args.value(u"--room"_s);
        rows = openingHistory(dm.db(), filter);
        m_document.insert(u"from"_s, filter.first.toString(Qt::ISODate));
        m_document.insert(u"to"_s, filter.last.toString(Qt::ISODate));
    }

    const QString& pattern = dm.session().datePattern;
    QStringList headings{dm.text(TextKey{"label", "lb0"}),  dm.text(TextKey{"label", "lb1"}),
                         dm.text(TextKey{"label", "lb17"}), dm.text(TextKey{"label", "lb19"}),
                         dm.text(TextKey{"label", "lb47"}), dm.text(TextKey{"label", "lb42"})};
    if (lastCard)
        headings.prepend(dm.text(TextKey{"label", "RecordNo"}));
    line(headings.join(u'\t'));
    QJsonArray list;
    for (const OpeningListRow& row : rows) {
        QStringList cells{row.building, row.room,     row.cardType,
                          row.cardNo,   row.userName, DatePattern::stamp(row.time, pattern)};
        QJsonObject record{{u"building"_s, row.building}, {u"room"_s, row.room},
                           {u"cardType"_s, row.cardType}, {u"cardNumber"_s, row.cardNo},
                           {u"userName"_s, row.userName}, {u"time"_s, jsonTime(row.time)}};
        if (lastCard) {
            cells.prepend(row.cardId);
            record.insert(u"recordNumber"_s, row.cardId);
        }
        line(cells.join(u'\t'));
        list.append(record);
    }
    // The window's count line.
    line(u"Openings: "_s + QString::number(rows.size()));
    m_document.insert(u"lastCard"_s, lastCard);
    m_document.insert(u"records"_s, list);
    m_document.insert(u"count"_s, int(rows.size()));
    if (!m_args.has(u"--pdf"_s) && !m_args.has(u"--xlsx"_s))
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
