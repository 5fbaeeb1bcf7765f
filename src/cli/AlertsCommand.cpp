// The alerts over the collected opening records, as the alerts window lists them.
#include "FrontDeskCli.h"

#include "DayOptions.h"

#include "core/Clock.h"
#include "core/db/TDm.h"
#include "core/ops/records/OpeningAlerts.h"
#include "core/settings/DatePattern.h"
#include "reports/DeskReports.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

int FrontDeskCli::alerts(TDm& dm)
{
    // An option given with a blank value is refused before the date range or the database is
    // touched.
    for (const QString& option : {u"--pdf"_s, u"--xlsx"_s})
        if (m_args.has(option) && m_args.value(option).trimmed().isEmpty())
            return usage(u"--pdf and --xlsx need a file name"_s);
    DayOptions range;
    // A non-Success code from reading the day options is returned unchanged.
    if (const int code = readDays(range); code != Success)
        return code;
    QList<AlertKind> kinds;
    if (m_args.has(u"--kind"_s)) {
        // Empty parts are skipped, so "--kind ," gives no kinds and hits the "needs a kind"
        // refusal below. Names are matched by alertKindFromName.
        for (const QString& name : m_args.value(u"--kind"_s).split(u',', Qt::SkipEmptyParts)) {
            const std::optional<AlertKind> kind = alertKindFromName(name);
            if (!kind)
                return usage(u"--kind takes after-checkout, before-checkin, wrong-room, staff-hours, "
                             u"emergency, master-night, lost-card or unknown-card, not "_s +
                             name.trimmed());
            kinds.append(*kind);
        }
        if (kinds.isEmpty())
            return usage(u"--kind needs a kind"_s);
    }
    // As the opening-records window, which opens the alerts window.
    if (const int code = start(dm, u"F6"_s); code != Success)
        return code;

    // The day options are resolved against the clock's today, for example a range relative to
    // today.
    const QDate today = dm.clock().now().date();
    AlertsRequest request = AlertsRequest::forDesk(dm, m_names, range.first(today), range.last(today));
    request.kinds = kinds;
    const QList<OpeningAlert> found = openingAlerts(dm.db(), request);

    // The session's date pattern formats the printed times. The JSON document always uses ISO
    // dates.
    const QString& pattern = dm.session().datePattern;
    const QString opened = dm.text(TextKey{"Alerts", "Opened"});
    const QString refused = dm.text(TextKey{"Alerts", "Refused"});
    // A tab-separated header whose eight columns follow the order of each alert line below.
    line(QStringList{dm.text(TextKey{"Alerts", "Rule"}), dm.text(TextKey{"label", "lb0"}),
                     dm.text(TextKey{"label", "lb1"}), dm.text(TextKey{"label", "lb17"}),
                     dm.text(TextKey{"label", "lb19"}), dm.text(TextKey{"Alerts", "Holder"}),
                     dm.text(TextKey{"label", "lb42"}), dm.text(TextKey{"Alerts", "Outcome"})}
             .join(u'\t'));
    QJsonArray list;
    for (const OpeningAlert& alert : found) {
        const QString rule = dm.text(alertKindText(alert.kind));
        line(QStringList{rule, alert.building, alert.room, alert.cardType, alert.cardNo, alert.holder,
                         DatePattern::stamp(alert.time, pattern), alert.refused ? refused : opened}
                 .join(u'\t'));
        // The JSON holds the kind's fixed name next to the translated rule text, so readers need
        // not parse translations.
        list.append(QJsonObject{{u"kind"_s, alertKindName(alert.kind)},
                                {u"rule"_s, rule},
                                {u"building"_s, alert.building},
                                {u"room"_s, alert.room},
                                {u"cardType"_s, alert.cardType},
                                {u"cardNumber"_s, alert.cardNo},
                                {u"holder"_s, alert.holder},
                                {u"time"_s, alert.time.toString(Qt::ISODate)},
                                {u"refused"_s, alert.refused}});
    }
    QJsonArray days;
    // Kinds with no alerts that day are left out of both the line and the JSON. A day with three
    // alerts of one kind and one of another prints its date, 4, and two "kind: count" pairs joined
    // by "; ".
    for (const AlertDayCount& day : alertsPerDay(found)) {
        QJsonObject perKind;
        QStringList counts;
        for (std::size_t i = 0; i < AllAlertKinds.size(); ++i) {
            if (day.perKind.at(i) == 0)
                continue;
            perKind.insert(alertKindName(AllAlertKinds.at(i)), day.perKind.at(i));
            counts.append(dm.text(alertKindText(AllAlertKinds.at(i))) + u": "_s +
                          QString::number(day.perKind.at(i)));
        }
        line(day.day.toString(u"yyyy-MM-dd"_s) + u'\t' + QString::number(day.total) + u'\t' +
             counts.join(u"; "_s));
        days.append(QJsonObject{
            {u"day"_s, day.day.toString(Qt::ISODate)}, {u"total"_s, day.total}, {u"kinds"_s, perKind}});
    }
    line(dm.text(TextKey{"Alerts", "Count"}) + u' ' + QString::number(found.size()));
    m_document.insert(u"from"_s, request.first.toString(Qt::ISODate));
    m_document.insert(u"to"_s, request.last.toString(Qt::ISODate));
    m_document.insert(u"alerts"_s, list);
    m_document.insert(u"perDay"_s, days);
    m_document.insert(u"count"_s, int(found.size()));
    // Without --pdf or --xlsx only the printed lines and the JSON document are produced. Otherwise
    // the report files are written too.
    if (!m_args.has(u"--pdf"_s) && !m_args.has(u"--xlsx"_s))
        return Success;
    return writeReportFiles(dm, alertsReport(dm, found));
}
