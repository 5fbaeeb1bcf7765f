/*
 * Builds the history filter form from the text table, fills the card-type list and both date
 * pickers, and turns a query into a list of opening rows. Each show the application asks for
 * resets the form to card type "all" and the last month. The query button reads the form into an
 * OpeningsFilter and runs the history through guarded. Only when that succeeds does it store the
 * rows and accept, so rows() and countText() reflect the query that closed the dialog.
 */
#include "OpeningsFilterDialog.h"

#include "ui_OpeningsFilterDialog.h"

#include "Guarded.h"
#include "core/Clock.h"
#include "core/db/TDm.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/DatePattern.h"

#include <QShowEvent>

using namespace Qt::StringLiterals;

OpeningsFilterDialog::OpeningsFilterDialog(TDm& dm, const CardTypeNames& names, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::OpeningsFilterDialog>()), m_dm(dm)
{
    m_ui->setupUi(this);
    setWindowTitle(dm.text(TextKey{"Title", "OpeningFilter"}));
    m_ui->lb17->setText(dm.text(TextKey{"label", "lb17"}));
    m_ui->lb0->setText(dm.text(TextKey{"label", "lb0"}));
    m_ui->lb1->setText(dm.text(TextKey{"label", "lb1"}));
    m_ui->StartDate->setText(dm.text(TextKey{"label", "StartDate"}));
    m_ui->EndDate->setText(dm.text(TextKey{"label", "EndDate"}));
    m_ui->btnQuery->setText(dm.text(TextKey{"bitbtn", "Query"}));
    m_ui->btnClose->setText(dm.text(TextKey{"bitbtn", "Close"}));
    // The "all" entry, then the eight card-type names as the records store them.
    m_ui->cmbCardType->addItems(
        {names.all, names.P1, names.P2, names.P3, names.P4, names.P5, names.P6, names.P7, names.P8});
    const QString dateFormat = DatePattern::qtFormat(dm.session().datePattern);
    m_ui->dtpBegin->setDisplayFormat(dateFormat);
    m_ui->dtpEnd->setDisplayFormat(dateFormat);

    connect(m_ui->btnQuery, &QPushButton::clicked, this, &OpeningsFilterDialog::runQuery);
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

OpeningsFilterDialog::~OpeningsFilterDialog() = default;

void OpeningsFilterDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the application asks for resets the form; a spontaneous show coming from the
    // window system keeps what the user set.
    if (!event->spontaneous())
        resetToLastMonth();
}

void OpeningsFilterDialog::resetToLastMonth()
{
    m_ui->cmbCardType->setCurrentIndex(0);
    // The range comes from the date of the data module's clock, and its first and last days fill
    // the two pickers.
    const OpeningsFilter month = OpeningsFilter::lastMonth(m_dm.clock().now().date());
    m_ui->dtpBegin->setDate(month.first);
    m_ui->dtpEnd->setDate(month.last);
}

void OpeningsFilterDialog::runQuery()
{
    OpeningsFilter filter{
        m_ui->dtpBegin->date(), m_ui->dtpEnd->date(), {}, m_ui->edtBuilding->text(), m_ui->edtRoomNO->text()};
    // Index 0 is the "all" entry and leaves cardType empty, so the type does not narrow the
    // history; any other index passes the name as stored, e.g. index 2 passes names.P2.
    if (m_ui->cmbCardType->currentIndex() > 0)
        filter.cardType = m_ui->cmbCardType->currentText();
    QList<OpeningRow> rows;
    // When guarded returns false the dialog stays open, and m_rows keeps whatever an earlier query
    // stored.
    if (!guarded(m_dm, [this, &filter, &rows] { rows = openingHistory(m_dm.db(), filter); }))
        return;
    m_rows = rows;
    accept();
}

QString OpeningsFilterDialog::countText() const
{
    return u"Openings: "_s + QString::number(m_rows.size());
}
