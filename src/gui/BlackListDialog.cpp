/*
 * Lists the cards the operator may pick as lost and hands the pick to the replacement flow. The
 * scope comes from the flow's current card-type name, the guest type name, and the room and
 * building fields the caller sets. Each show caused by the program lists with blackListRows, and
 * typing in either search field lists again with blackListSearch. Rows whose card is still among
 * the pending card writes are italic with a warning tip. OK or a double-click picks the current
 * row; closing without a pick calls onNoPick unless the flow already holds a pick.
 */
#include "BlackListDialog.h"

#include "ui_BlackListDialog.h"

#include "Guarded.h"
#include "core/Messages.h"
#include "core/db/TDm.h"
#include "core/ops/records/PendingCardWrites.h"
#include "core/settings/CardTypeNames.h"
#include "core/settings/DatePattern.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {
// Grid columns in display order. ColumnCount sizes both the grid and each row's cell array, and
// CardNo and StaffName are read back in pickCard.
enum Column
{
    Building,
    Room,
    StaffId,
    StaffName,
    CardType,
    CardNo,
    IssueTime,
    CheckIn,
    CheckOut,
    ColumnCount
};
}

BlackListDialog::BlackListDialog(TDm& dm, const CardTypeNames& names, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::BlackListDialog>()), m_dm(dm), m_guestTypeName(names.guest())
{
    m_ui->setupUi(this);
    setWindowTitle(dm.text(TextKey{"Title", "BlackList"}));
    m_ui->DBGrid1->setColumnCount(ColumnCount);
    m_ui->DBGrid1->setHorizontalHeaderLabels({
        dm.text(TextKey{"label", "lb0"}),
        dm.text(TextKey{"label", "lb1"}),
        dm.text(TextKey{"label", "lb39"}),
        dm.text(TextKey{"label", "lb20"}),
        dm.text(TextKey{"label", "lb17"}),
        dm.text(TextKey{"label", "lb19"}),
        dm.text(TextKey{"label", "lb18"}),
        dm.text(TextKey{"label", "lb24"}),
        dm.text(TextKey{"label", "CheckOut"}),
    });
    // Every column as wide as its title and its widest cell, so that nothing is cut.
    m_ui->DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_ui->lb1->setText(dm.text(TextKey{"label", "lb1"}));
    m_ui->lb20->setText(dm.text(TextKey{"label", "lb20"}));
    m_ui->BtnOK->setText(dm.text(TextKey{"bitbtn", "OK"}));
    m_ui->BtnCancel->setText(dm.text(TextKey{"bitbtn", "Cancel"}));
    connect(m_ui->BtnOK, &QPushButton::clicked, this, &BlackListDialog::pickCard);
    connect(m_ui->BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The double-click belongs to the whole grid, also where no row is, as it picks "nothing" there.
    m_ui->DBGrid1->viewport()->installEventFilter(this);
    connect(m_ui->Edit1, &QLineEdit::textChanged, this, &BlackListDialog::searchByRoom);
    connect(m_ui->Edit2, &QLineEdit::textChanged, this, &BlackListDialog::searchByHolder);
}

BlackListDialog::~BlackListDialog() = default;

BlackListScope BlackListDialog::scope() const
{
    // Built fresh on each call, so the flow's card type and strChange and strChange1 are read at
    // query time, not when the window is made.
    return BlackListScope{m_dm.replacement().currentCardTypeName, m_guestTypeName, strChange, strChange1};
}

void BlackListDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        listCards();
}

void BlackListDialog::listCards()
{
    const BlackListScope current = scope();
    // The guest panel and the staff panel are exclusive: exactly one shows, chosen by the scope.
    m_ui->Panel1->setVisible(current.guestMode());
    m_ui->Panel2->setVisible(!current.guestMode());
    showRows([this, current] { return blackListRows(m_dm.db(), current); });
}

void BlackListDialog::searchByRoom(const QString& typed)
{
    showRows([this, typed] { return blackListSearch(m_dm.db(), scope(), typed); });
}

void BlackListDialog::searchByHolder(const QString& typed)
{
    // It does the same as searchByRoom: only the field just edited is searched, and the other
    // field's text plays no part.
    showRows([this, typed] { return blackListSearch(m_dm.db(), scope(), typed); });
}

void BlackListDialog::showRows(const std::function<QList<BlackListRow>()>& query)
{
    QList<BlackListRow> rows;
    QSet<QString> beingWritten;
    // A failing query is shown and leaves an empty grid, so that nothing stale can be picked.
    guarded(m_dm, [this, &rows, &query, &beingWritten] {
        rows = query();
        // Pending card numbers are upper-cased, as are the row numbers checked against them below,
        // so the match ignores case.
        for (const PendingCardWrite& write : PendingCardWrites::list(m_dm.db()))
            beingWritten.insert(write.cardNumber.toUpper());
    });
    // A card recorded but never confirmed written may open its doors, or may not exist: said on its row.
    const QString mayOpen = m_dm.text(TextKey{"Message", "MsgPendingMayOpen"});
    const QString pattern = m_dm.session().datePattern;
    QTableWidget& grid = *m_ui->DBGrid1;
    // Every row is rebuilt. When the query failed, rows is empty and the grid ends empty.
    grid.clearContents();
    grid.setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const BlackListRow& row = rows[r];
        const QString cells[ColumnCount] = {
            row.building,
            row.room,
            row.staffId,
            row.staffName,
            row.cardType,
            row.cardNo,
            DatePattern::stamp(row.issueTime, pattern),
            DatePattern::stamp(row.checkIn, pattern),
            DatePattern::stamp(row.checkOut, pattern),
        };
        const bool pending = beingWritten.contains(row.cardNo.toUpper());
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (pending) {
                item->setToolTip(mayOpen);
                QFont font = item->font();
                font.setItalic(true);
                item->setFont(font);
            }
            grid.setItem(r, c, item);
        }
    }
    // The first row is selected, so OK picks it without a click.
    if (!rows.isEmpty())
        grid.selectRow(0);
}

bool BlackListDialog::eventFilter(QObject* watched, QEvent* event)
{
    // On a row, the double-click selects that row first. Off the rows, the current row is left as
    // it was and pickCard reads that.
    if (watched == m_ui->DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex under =
            m_ui->DBGrid1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (under.isValid())
            m_ui->DBGrid1->selectRow(under.row());
        pickCard();
        // Returning true keeps the table from handling the double-click itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void BlackListDialog::pickCard()
{
    // With no rows currentRow is -1, item returns null, and the card number comes out empty.
    const int row = m_ui->DBGrid1->currentRow();
    const QTableWidgetItem* number = m_ui->DBGrid1->item(row, CardNo);
    const QTableWidgetItem* holder = m_ui->DBGrid1->item(row, StaffName);
    ReplacementFlow& flow = m_dm.replacement();
    const QString cardNo = number ? number->text() : QString();
    // A row with a card number hands the number and holder to the flow and marks this window as
    // having picked. Otherwise the flow's lost card number is cleared. Either way the window then
    // accepts.
    if (!cardNo.isEmpty()) {
        flow.pick(cardNo, holder ? holder->text() : QString());
        m_picked = true;
    } else {
        flow.lostCardNumber.clear();
    }
    accept();
}

void BlackListDialog::done(int result)
{
    // The base class closes the dialog before onNoPick runs. m_picked is never reset, so once a
    // card is picked, later closes skip onNoPick.
    QDialog::done(result);
    // Without a pick the caller goes back to duplicate mode, unless an earlier pick is still waiting
    // for its replacement card to be written.
    if (!m_picked && !m_dm.replacement().picked() && onNoPick)
        onNoPick();
}
