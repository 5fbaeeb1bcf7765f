/*
 * Draws the hour chart and runs the alerts window. showAlerts reads the chosen range and kind,
 * gets the list from openingAlerts, and fills the alert grid. It fills the per-day grid from
 * alertsPerDay, then selects the first row. That selection fires showChart, which asks
 * openingsPerHour for the selected alert's lock or card. m_alerts, m_first and m_last are the
 * state these steps share. The chart uses the dates of the last query, not the pickers, and print
 * and export report m_alerts.
 */
#include "AlertsDialog.h"

#include "ui_AlertsDialog.h"

#include "Guarded.h"
#include "ReportActions.h"
#include "core/Clock.h"
#include "core/db/TDm.h"
#include "core/settings/DatePattern.h"
#include "reports/DeskReports.h"

#include <QHeaderView>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

HourChart::HourChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"HourChart"_s);
    setMinimumSize(360, 160);
}

void HourChart::setCounts(const std::array<int, 24>& counts, const QString& caption)
{
    m_counts = counts;
    m_caption = caption;
    update();
}

// The caption sits on the top text line and the hour numbers on the bottom one. The bars fill the
// plot between them, scaled so that the largest count reaches the top.
void HourChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    // The plot keeps 8 pixels of margin at each side. It also keeps one text line plus 6 pixels
    // above for the caption and below for the hour labels.
    const QRect plot = rect().adjusted(8, line + 6, -8, -(line + 6));
    painter.setPen(palette().text().color());
    painter.drawText(QRect(8, 2, width() - 16, line), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    // highest is never below 1, so an all-zero chart draws zero-height bars instead of dividing by
    // zero.
    const int highest = std::max(1, *std::max_element(m_counts.begin(), m_counts.end()));
    // Each hour gets a slot one 24th of the plot wide: at 360 pixels wide less 16 of margin, that
    // is 344 / 24 = 14.33.
    const double slot = plot.width() / 24.0;
    for (int hour = 0; hour < 24; ++hour) {
        const int count = m_counts.at(static_cast<std::size_t>(hour));
        // Heights are proportional to highest and rounded down by the cast. With highest 10 and a
        // plot 100 high, a count of 3 gives 30 pixels.
        const int height = static_cast<int>(plot.height() * double(count) / highest);
        // Each bar starts one pixel into its slot and is two pixels narrower, leaving a gap
        // between neighbours. On a very narrow chart the width is still at least 1.
        const QRect bar(plot.left() + static_cast<int>(hour * slot) + 1, plot.bottom() - height,
                        std::max(1, static_cast<int>(slot) - 2), height);
        painter.fillRect(bar, palette().highlight());
        // Only hours 0, 3, 6 … 21 are labelled. Each label gets three slots of room, so the
        // numbers do not run into each other.
        if (hour % 3 == 0)
            painter.drawText(QRect(plot.left() + static_cast<int>(hour * slot), plot.bottom() + 3,
                                   static_cast<int>(3 * slot), line),
                             Qt::AlignLeft | Qt::AlignTop, QString::number(hour));
    }
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    // The scale's top value goes right-aligned on the caption's line. With no counts it shows 1.
    painter.drawText(QRect(plot.left(), plot.top() - line - 2, plot.width(), line),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(highest));
}

AlertsDialog::AlertsDialog(TDm& dm, const CardTypeNames& names, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AlertsDialog>()), m_dm(dm), m_names(names)
{
    m_ui->setupUi(this);
    // The panel is the chart's parent, so Qt deletes the chart with the form. The form's
    // ChartPanel needs a layout for this addWidget call.
    m_chart = new HourChart(m_ui->ChartPanel);
    m_ui->ChartPanel->layout()->addWidget(m_chart);

    setWindowTitle(m_dm.text(TextKey{"Alerts", "Caption"}));
    m_ui->lbFrom->setText(m_dm.text(TextKey{"Alerts", "From"}));
    m_ui->lbTo->setText(m_dm.text(TextKey{"Alerts", "To"}));
    m_ui->lbKind->setText(m_dm.text(TextKey{"Alerts", "Kind"}));
    m_ui->btnShow->setText(m_dm.text(TextKey{"Alerts", "Show"}));
    m_ui->lbPerDay->setText(m_dm.text(TextKey{"Alerts", "PerDay"}));
    m_ui->lbPerHour->setText(m_dm.text(TextKey{"Alerts", "PerHour"}));
    m_ui->rbByLock->setText(m_dm.text(TextKey{"Alerts", "ByLock"}));
    m_ui->rbByCard->setText(m_dm.text(TextKey{"Alerts", "ByCard"}));
    m_ui->BitBtn15->setText(m_dm.text(TextKey{"bitbtn", "bitbtn15"}));
    m_ui->BitBtn2->setText(m_dm.text(TextKey{"bitbtn", "bitbtn14"}));
    m_ui->BitBtn1->setText(m_dm.text(TextKey{"bitbtn", "Close"}));
    // The combo's data is -1 for all kinds, else the AlertKind as an int. showAlerts narrows the
    // request only for data of 0 or more.
    m_ui->cmbKind->addItem(m_dm.text(TextKey{"Alerts", "AllKinds"}), -1);
    for (AlertKind kind : AllAlertKinds)
        m_ui->cmbKind->addItem(m_dm.text(alertKindText(kind)), static_cast<int>(kind));
    m_ui->DBGrid1->setHorizontalHeaderLabels(
        {m_dm.text(TextKey{"Alerts", "Rule"}), m_dm.text(TextKey{"label", "lb0"}),
         m_dm.text(TextKey{"label", "lb1"}), m_dm.text(TextKey{"label", "lb17"}),
         m_dm.text(TextKey{"label", "lb19"}), m_dm.text(TextKey{"Alerts", "Holder"}),
         m_dm.text(TextKey{"label", "lb42"}), m_dm.text(TextKey{"Alerts", "Outcome"})});
    // Per-day columns are the day, the total, then one column per kind in AllAlertKinds order.
    // Each row puts perKind[k] in column 2 + k, so the headings assume perKind follows that same
    // order.
    QStringList dayHeadings{m_dm.text(TextKey{"Alerts", "Day"}), m_dm.text(TextKey{"Alerts", "Total"})};
    for (AlertKind kind : AllAlertKinds)
        dayHeadings.append(m_dm.text(alertKindText(kind)));
    m_ui->DBGrid2->setColumnCount(static_cast<int>(dayHeadings.size()));
    m_ui->DBGrid2->setHorizontalHeaderLabels(dayHeadings);

    // The opening-records window's history starts with the last 31 days; so do the alerts.
    const QDate today = m_dm.clock().now().date();
    m_ui->dtpBegin->setDate(today.addDays(-31));
    m_ui->dtpEnd->setDate(today);
    // Nothing is listed yet, so print and export start disabled.
    setReportsEnabled(false);

    connect(m_ui->btnShow, &QPushButton::clicked, this, &AlertsDialog::showAlerts);
    connect(m_ui->DBGrid1, &QTableWidget::itemSelectionChanged, this, &AlertsDialog::showChart);
    // toggled fires on both checking and unchecking, so this one connection redraws the chart
    // whichever way the choice changes.
    connect(m_ui->rbByLock, &QRadioButton::toggled, this, &AlertsDialog::showChart);
    connect(m_ui->BitBtn15, &QPushButton::clicked, this, &AlertsDialog::printAlerts);
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &AlertsDialog::exportAlerts);
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

AlertsDialog::~AlertsDialog() = default;

void AlertsDialog::showAlerts()
{
    guarded(m_dm, [this] {
        // Everything is cleared before the query, so a failure leaves empty grids, an empty chart
        // and print and export off, not the previous list.
        m_alerts.clear();
        m_ui->DBGrid1->setRowCount(0);
        m_ui->DBGrid2->setRowCount(0);
        m_ui->lbCount->clear();
        setReportsEnabled(false);
        m_chart->setCounts({}, QString());

        // The dates are kept for showChart, which charts over the range of this query even if the
        // pickers are changed later.
        m_first = m_ui->dtpBegin->date();
        m_last = m_ui->dtpEnd->date();
        AlertsRequest request = AlertsRequest::forDesk(m_dm, m_names, m_first, m_last);
        const int kind = m_ui->cmbKind->currentData().toInt();
        // With all kinds chosen (-1), request.kinds stays as forDesk made it.
        if (kind >= 0)
            request.kinds = {static_cast<AlertKind>(kind)};
        m_alerts = openingAlerts(m_dm.db(), request);

        const QString& pattern = m_dm.session().datePattern;
        const QString opened = m_dm.text(TextKey{"Alerts", "Opened"});
        const QString refused = m_dm.text(TextKey{"Alerts", "Refused"});
        QTableWidget* grid = m_ui->DBGrid1;
        grid->setRowCount(static_cast<int>(m_alerts.size()));
        // One row per alert; the eight cells follow the eight header labels set in the
        // constructor.
        for (int r = 0; r < m_alerts.size(); ++r) {
            const OpeningAlert& alert = m_alerts.at(r);
            const QStringList cells{m_dm.text(alertKindText(alert.kind)),
                                    alert.building,
                                    alert.room,
                                    alert.cardType,
                                    alert.cardNo,
                                    alert.holder,
                                    DatePattern::stamp(alert.time, pattern),
                                    alert.refused ? refused : opened};
            for (int c = 0; c < cells.size(); ++c)
                grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        }
        grid->resizeColumnsToContents();

        const QList<AlertDayCount> days = alertsPerDay(m_alerts);
        QTableWidget* perDay = m_ui->DBGrid2;
        perDay->setRowCount(static_cast<int>(days.size()));
        for (int r = 0; r < days.size(); ++r) {
            const AlertDayCount& day = days.at(r);
            // The day column uses the session's date pattern converted to a Qt format, without the
            // time part that stamp adds.
            perDay->setItem(r, 0, new QTableWidgetItem(day.day.toString(DatePattern::qtFormat(pattern))));
            perDay->setItem(r, 1, new QTableWidgetItem(QString::number(day.total)));
            for (std::size_t k = 0; k < day.perKind.size(); ++k)
                perDay->setItem(r, 2 + static_cast<int>(k),
                                new QTableWidgetItem(QString::number(day.perKind.at(k))));
        }
        perDay->resizeColumnsToContents();

        m_ui->lbCount->setText(m_dm.text(TextKey{"Alerts", "Count"}) + u' ' +
                               QString::number(m_alerts.size()));
        setReportsEnabled(!m_alerts.isEmpty());
        // Selecting the first row fires itemSelectionChanged, so the chart for that alert is drawn
        // at once.
        if (!m_alerts.isEmpty())
            grid->selectRow(0);
    });
}

void AlertsDialog::showChart()
{
    guarded(m_dm, [this] {
        const QList<QTableWidgetItem*> selected = m_ui->DBGrid1->selectedItems();
        // The first selected cell gives the row. No selection, or a row outside m_alerts, clears
        // the chart.
        const int row = selected.isEmpty() ? -1 : selected.first()->row();
        if (row < 0 || row >= m_alerts.size()) {
            m_chart->setCounts({}, QString());
            return;
        }
        const OpeningAlert& alert = m_alerts.at(row);
        const bool byCard = m_ui->rbByCard->isChecked();
        // By card, the subject holds only the card number. By lock, it holds building and room
        // with an empty card number.
        OpeningsSubject subject;
        if (byCard)
            subject.cardNo = alert.cardNo;
        else
            subject = OpeningsSubject{alert.building, alert.room, {}};
        const QString caption =
            byCard ? alert.cardNo + u"  "_s + alert.holder : (alert.building + u' ' + alert.room).trimmed();
        m_chart->setCounts(openingsPerHour(m_dm.db(), m_first, m_last, subject), caption);
    });
}

void AlertsDialog::printAlerts()
{
    // The report is built from m_alerts, the list last shown, whatever the pickers now hold.
    guarded(m_dm, [this] { ReportActions::preview(m_dm, alertsReport(m_dm, m_alerts), this); });
}

void AlertsDialog::exportAlerts()
{
    guarded(m_dm, [this] { ReportActions::exportSpreadsheet(m_dm, alertsReport(m_dm, m_alerts), this); });
}

void AlertsDialog::setReportsEnabled(bool enabled)
{
    m_ui->BitBtn15->setEnabled(enabled);
    m_ui->BitBtn2->setEnabled(enabled);
}
