/*
 * Runs the issued-card audit. Each show caused by the program resets the card type to all and the
 * dates to the last month, then queries. A query fetches issueLogRows into m_rows and copies them
 * into the nine-column grid. Print and export both build issueLogReport from m_rows, so they
 * report the last query that succeeded.
 */
#include "AuditDialog.h"

#include "ui_AuditDialog.h"

#include "Guarded.h"
#include "ReportActions.h"
#include "core/Clock.h"
#include "core/db/TDm.h"
#include "core/ops/records/IssueLog.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/DatePattern.h"
#include "reports/DeskReports.h"

#include <QShowEvent>

using namespace Qt::StringLiterals;

AuditDialog::AuditDialog(TDm& dm, const CardTypeNames& names, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AuditDialog>()), m_dm(dm), m_all(names.all)
{
    m_ui->setupUi(this);
    setWindowTitle(dm.text(TextKey{"Menu", "m7"}));
    // Nine columns: the nine cells that runQuery fills for each row.
    m_ui->DBGrid1->setColumnCount(9);
    m_ui->DBGrid1->setHorizontalHeaderLabels(dm.texts(IssueLogHeadings));
    m_ui->lb17->setText(dm.text(TextKey{"label", "lb17"}));
    m_ui->lb7->setText(dm.text(TextKey{"label", "lb7"}));
    m_ui->lb8->setText(dm.text(TextKey{"label", "lb8"}));
    m_ui->btnQuery->setText(dm.text(TextKey{"bitbtn", "Query"}));
    m_ui->btnPrint->setText(dm.text(TextKey{"bitbtn", "bitbtn15"}));
    m_ui->btnExport->setText(dm.text(TextKey{"bitbtn", "bitbtn14"}));
    m_ui->btnClose->setText(dm.text(TextKey{"bitbtn", "Close"}));
    // The "all" entry, the eight card-type names, then the check-out card, as the tables store them.
    m_ui->cmbCardType->addItems({names.all, names.P1, names.P2, names.P3, names.P4, names.P5, names.P6,
                                 names.P7, names.P8, names.checkOut});
    const QString dateFormat = DatePattern::qtFormat(dm.session().datePattern);
    m_ui->dtpBegin->setDisplayFormat(dateFormat);
    m_ui->dtpEnd->setDisplayFormat(dateFormat);

    connect(m_ui->btnQuery, &QPushButton::clicked, this, &AuditDialog::runQuery);
    connect(m_ui->btnPrint, &QPushButton::clicked, this, &AuditDialog::printReport);
    connect(m_ui->btnExport, &QPushButton::clicked, this, &AuditDialog::exportRows);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

AuditDialog::~AuditDialog() = default;

void AuditDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show caused by the program resets the choices and queries. A spontaneous show from
    // the window system keeps whatever the operator chose.
    if (!event->spontaneous())
        queryLastMonth();
}

void AuditDialog::queryLastMonth()
{
    m_ui->cmbCardType->setCurrentIndex(0);
    // The range is derived from the clock's current date, not the system date directly.
    const IssueLogQuery month = IssueLogQuery::lastMonth(m_dm.clock().now().date());
    m_ui->dtpBegin->setDate(month.first);
    m_ui->dtpEnd->setDate(month.last);
    runQuery();
}

void AuditDialog::runQuery()
{
    IssueLogQuery query{m_ui->dtpBegin->date(), m_ui->dtpEnd->date(), {}};
    // Index 0 is the "all" entry, which leaves cardType unset; any other entry filters by its
    // shown name.
    if (m_ui->cmbCardType->currentIndex() > 0)
        query.cardType = m_ui->cmbCardType->currentText();
    QTableWidget& grid = *m_ui->DBGrid1;
    // A failing query leaves the grid empty, so that nothing printed or exported is stale.
    m_rows.clear();
    grid.clearContents();
    grid.setRowCount(0);
    m_ui->btnPrint->setEnabled(false);
    m_ui->btnExport->setEnabled(false);
    // guarded returns false when the query fails; the grid then stays empty and both buttons stay
    // off.
    if (!guarded(m_dm, [this, &query] { m_rows = issueLogRows(m_dm.db(), query); }))
        return;

    const QString& pattern = m_dm.session().datePattern;
    // Repaints are held off while every cell is created and turned back on once the grid is full.
    grid.setUpdatesEnabled(false);
    grid.setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const IssueLogRow& row = m_rows[r];
        const QString cells[] = {row.cardType,
                                 row.cardName,
                                 row.cardNo,
                                 DatePattern::stamp(row.issueTime, pattern),
                                 row.operatorName,
                                 row.userName,
                                 row.userId,
                                 DatePattern::stamp(row.checkIn, pattern),
                                 DatePattern::stamp(row.checkOut, pattern)};
        for (int c = 0; c < 9; ++c)
            grid.setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    grid.setUpdatesEnabled(true);
    // The buttons are enabled even when the query returns no rows, so an empty log can still be
    // previewed or exported.
    m_ui->btnPrint->setEnabled(true);
    m_ui->btnExport->setEnabled(true);
}

void AuditDialog::printReport()
{
    guarded(m_dm, [this] { ReportActions::preview(m_dm, issueLogReport(m_dm, m_rows), this); });
}

void AuditDialog::exportRows()
{
    guarded(m_dm, [this] { ReportActions::exportSpreadsheet(m_dm, issueLogReport(m_dm, m_rows), this); });
}
