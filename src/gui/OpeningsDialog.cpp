/*
 * Shows door openings. RecordCollection reads a record card and stores its records, and the rows
 * are then read back from the database. The last-card toggle shows the rows of the card read most
 * recently. History shows the rows chosen in a filter dialog. Whatever rows are shown are kept in
 * m_rows, which print and export turn into a report, so each path clears the rows and disables
 * those two buttons first.
 */
#include "OpeningsDialog.h"

#include "ui_OpeningsDialog.h"

#include "AlertsDialog.h"
#include "Guarded.h"
#include "Modal.h"
#include "OpeningsFilterDialog.h"
#include "ReportActions.h"
#include "core/Messages.h"
#include "core/db/TDm.h"
#include "core/ops/records/OpeningHistory.h"
#include "core/settings/DatePattern.h"
#include "reports/DeskReports.h"

#include <QHeaderView>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

OpeningsDialog::OpeningsDialog(TDm& dm, CardTransactions& cards, const CardTypeNames& names, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::OpeningsDialog>()), m_dm(dm), m_cards(cards),
      m_collection(dm, cards), m_names(names)
{
    m_ui->setupUi(this);
    // The bar shares the collection's scale, so the step values it reports map straight onto the
    // bar.
    m_ui->ProgressBar1->setMaximum(RecordCollection::ProgressMaximum);
    setReportsEnabled(false);
    connect(m_ui->BitBtn12, &QPushButton::clicked, this, &OpeningsDialog::readRecordCard);
    connect(m_ui->btnShowData, &QPushButton::clicked, this, &OpeningsDialog::toggleLastCard);
    connect(m_ui->btnShowAllRecords, &QPushButton::clicked, this, &OpeningsDialog::showHistory);
    connect(m_ui->btnAlerts, &QPushButton::clicked, this, &OpeningsDialog::showAlerts);
    connect(m_ui->BitBtn15, &QPushButton::clicked, this, &OpeningsDialog::printRows);
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &OpeningsDialog::exportRows);
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

OpeningsDialog::~OpeningsDialog() = default;

void OpeningsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    prepareForm();
}

void OpeningsDialog::prepareForm()
{
    setWindowTitle(m_dm.text(TextKey{"Menu", "m6"}));
    m_ui->BitBtn12->setText(m_dm.text(TextKey{"bitbtn", "bitbtn12"}));
    m_ui->btnShowData->setText(m_dm.text(TextKey{"bitbtn", "ShowRecords"}));
    m_ui->btnShowAllRecords->setText(m_dm.text(TextKey{"bitbtn", "ShowHistory"}));
    m_ui->btnAlerts->setText(m_dm.text(TextKey{"Alerts", "Caption"}));
    m_ui->BitBtn15->setText(m_dm.text(TextKey{"bitbtn", "bitbtn15"}));
    m_ui->BitBtn2->setText(m_dm.text(TextKey{"bitbtn", "bitbtn14"}));
    m_ui->BitBtn1->setText(m_dm.text(TextKey{"bitbtn", "Close"}));
    // The first heading sits over the card id column; the seven cells that showRows fills must
    // line up with these headings.
    m_ui->DBGrid1->setHorizontalHeaderLabels(QStringList{m_dm.text(TextKey{"label", "lb43"})} +
                                             m_dm.texts(OpeningHeadings));
    clearRows();
    setReportsEnabled(false);
}

void OpeningsDialog::readRecordCard()
{
    guarded(m_dm, [this] { collect(); });
}

void OpeningsDialog::collect()
{
    // This is set only when the collection calls progress.started, so the panel is hidden only if
    // it was shown.
    bool started = false;
    // Whatever ends the read, the button works again and the progress panel goes.
    const auto restore = qScopeGuard([this, &started] {
        m_ui->BitBtn12->setEnabled(true);
        if (started)
            m_ui->Panel2->hide();
    });
    CollectionProgress progress;
    progress.started = [this, &started] {
        started = true;
        m_ui->BitBtn12->setEnabled(false);
        setReportsEnabled(false);
        m_ui->m6->clear();
        clearRows();
        m_ui->ProgressBar1->setValue(0);
        m_ui->Panel2->show();
        // Painted once before the first block is read; no events are handled during the read.
        repaint();
    };
    progress.step = [this](int value) {
        m_ui->ProgressBar1->setValue(value);
    };

    // The outcome is reset so that a message from an earlier read cannot appear again.
    m_outcome = CollectionOutcome{};
    const std::optional<RecordCardContents> card = m_collection.readCard(progress, &m_outcome);
    // With no card, the scope guard still enables the read button again.
    if (!card) {
        if (m_outcome.message)
            m_dm.messages().show(u"Hint"_s, MessageIcon::Warning, m_dm.text(*m_outcome.message));
        return;
    }
    m_collection.storeRecords(*card, &m_outcome, progress);
    // The grid is filled from the database after storing, so it shows what was saved rather than
    // the raw card.
    showRows(lastCardOpenings(m_dm.db()));
    setReportsEnabled(!m_rows.isEmpty());
    m_ui->m6->setText(m_collection.countLine(m_outcome));
    m_ui->m6->show();
}

void OpeningsDialog::toggleLastCard()
{
    guarded(m_dm, [this] {
        // Nothing stale stays printable should the records fail to load.
        clearRows();
        setReportsEnabled(false);
        // A second press turns the view off: reading and history work again and the grid stays
        // empty.
        if (m_lastCardShown) {
            m_lastCardShown = false;
            m_ui->btnShowAllRecords->setEnabled(true);
            m_ui->BitBtn12->setEnabled(true);
            m_ui->btnShowData->setText(m_dm.text(TextKey{"bitbtn", "ShowRecords"}));
            return;
        }
        m_ui->m6->clear();
        showRows(lastCardOpenings(m_dm.db()));
        m_lastCardShown = true;
        // While the last card is shown, reading and history are disabled, so the view cannot be
        // replaced underneath it.
        m_ui->btnShowAllRecords->setEnabled(false);
        m_ui->BitBtn12->setEnabled(false);
        setReportsEnabled(true);
        m_ui->btnShowData->setText(u" "_s);
    });
}

void OpeningsDialog::showHistory()
{
    guarded(m_dm, [this] {
        m_ui->m6->clear();
        clearRows();
        setReportsEnabled(false);
        OpeningsFilterDialog filter(m_dm, m_names, this);
        // A cancelled filter leaves the grid empty and the report buttons off.
        if (Modal::exec(filter) != QDialog::Accepted)
            return;
        showRows(filter.rows());
        m_ui->m6->setText(filter.countText());
        m_ui->m6->show();
        setReportsEnabled(true);
    });
}

void OpeningsDialog::showAlerts()
{
    guarded(m_dm, [this] {
        // The alerts read the same records as this window: F6, asked again for the operator now.
        if (!m_dm.Get_permission(u"F6"_s))
            return;
        AlertsDialog window(m_dm, m_names, this);
        Modal::exec(window);
    });
}

void OpeningsDialog::printRows()
{
    // The report uses m_rows, so it always matches the grid.
    guarded(m_dm, [this] { ReportActions::preview(m_dm, openingsReport(m_dm, m_rows), this); });
}

void OpeningsDialog::exportRows()
{
    guarded(m_dm, [this] { ReportActions::exportSpreadsheet(m_dm, openingsReport(m_dm, m_rows), this); });
}

void OpeningsDialog::setReportsEnabled(bool enabled)
{
    m_ui->BitBtn15->setEnabled(enabled);
    m_ui->BitBtn2->setEnabled(enabled);
}

void OpeningsDialog::clearRows()
{
    m_rows.clear();
    m_ui->DBGrid1->setRowCount(0);
}

void OpeningsDialog::showRows(const QList<OpeningRow>& rows)
{
    m_rows = rows;
    QTableWidget* grid = m_ui->DBGrid1;
    // Dropping to zero first deletes the old items before the new row count is set.
    grid->setRowCount(0);
    grid->setRowCount(static_cast<int>(rows.size()));
    const QString& pattern = m_dm.session().datePattern;
    QFont bold = grid->font();
    bold.setBold(true);
    for (int r = 0; r < rows.size(); ++r) {
        const OpeningRow& row = rows.at(r);
        const QStringList cells{row.cardId,
                                row.building,
                                row.room,
                                row.cardType,
                                row.cardNo,
                                row.userName,
                                DatePattern::stamp(row.time, pattern)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            // Column 0 (card id) is blue and bold, and column 6 (time) is bold; the time uses the
            // session's date pattern.
            if (c == 0) {
                item->setForeground(Qt::blue);
                item->setFont(bold);
            } else if (c == 6) {
                item->setFont(bold);
            }
            grid->setItem(r, c, item);
        }
    }
    grid->resizeColumnsToContents();
}
