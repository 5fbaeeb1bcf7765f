/*
 * Shows the operator table in a grid and edits one operator at a time through four line edits that
 * mirror the grid's current row. Add and Edit set m_mode and open the fields. Save reads the
 * fields into an OperatorEntry, calls Operators::add or edit, reloads the grid on the saved row
 * and emits operatorsChanged. Delete works from the grid's row, not from the fields. Database
 * calls run inside guarded, and the event filter on the fields turns Return into a move to the
 * next field and checks a typed identifier when it loses focus.
 */
#include "OperatorsTab.h"

#include "ui_OperatorsTab.h"

#include "Guarded.h"
#include "core/Messages.h"
#include "core/db/TDm.h"
#include "core/ops/operators/Operators.h"

#include <QKeyEvent>

using namespace Qt::StringLiterals;

OperatorsTab::OperatorsTab(TDm& dm, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::OperatorsTab>()), m_dm(dm)
{
    m_ui->setupUi(this);
    // The order matches the grid columns id, name and code, followed by the password; showCurrent
    // relies on indexes 0 to 2 lining up with those columns.
    m_fields = {m_ui->Edit12, m_ui->Edit13, m_ui->Edit14, m_ui->Edit15};
    for (QLineEdit* field : std::as_const(m_fields))
        field->installEventFilter(this);

    connect(m_ui->DBGrid5, &QTableWidget::currentCellChanged, this, &OperatorsTab::showCurrent);
    connect(m_ui->DBGrid5, &QTableWidget::cellClicked, this, &OperatorsTab::leaveFields);
    connect(m_ui->bitbtn8_1, &QPushButton::clicked, this, &OperatorsTab::startAdd);
    connect(m_ui->btnEdit, &QPushButton::clicked, this, &OperatorsTab::startEdit);
    connect(m_ui->bitbtn10_4, &QPushButton::clicked, this, &OperatorsTab::save);
    connect(m_ui->bitbtn9_1, &QPushButton::clicked, this, &OperatorsTab::deleteOperator);
    connect(m_ui->Edit12, &QLineEdit::textEdited, this, &OperatorsTab::followIdentifier);

    applyTexts();
    guarded(m_dm, [this] { reload(); });
}

OperatorsTab::~OperatorsTab() = default;

void OperatorsTab::applyTexts()
{
    const QString id = m_dm.text(TextKey{"label", "UserName"});
    const QString name = m_dm.text(TextKey{"label", "lb6"});
    const QString code = m_dm.text(TextKey{"label", "lb12"});
    m_ui->DBGrid5->setHorizontalHeaderLabels({id, name, code});
    m_ui->lbUserName->setText(id);
    m_ui->lbName->setText(name);
    m_ui->lbCode->setText(code);
    m_ui->lbPassword->setText(m_dm.text(TextKey{"label", "Password"}));
    m_ui->bitbtn8_1->setText(m_dm.text(TextKey{"bitbtn", "bitbtn8"}));
    m_ui->bitbtn9_1->setText(m_dm.text(TextKey{"bitbtn", "bitbtn9"}));
    m_ui->btnEdit->setText(m_dm.text(TextKey{"bitbtn", "bitbtn6"}));
    m_ui->bitbtn10_4->setText(m_dm.text(TextKey{"bitbtn", "bitbtn10"}));
}

void OperatorsTab::reload(const QString& id)
{
    const QList<OperatorRow> rows = Operators::rows(m_dm.db());
    QTableWidget* grid = m_ui->DBGrid5;
    // Signals stay blocked while the grid is rebuilt, so currentCellChanged does not fire for each
    // row; showCurrent is called once at the end instead.
    const QSignalBlocker quiet(grid);
    grid->clearContents();
    grid->setRowCount(static_cast<int>(rows.size()));
    // Row 0 is current unless some row's id matches; with no rows the current row is -1. E.g.
    // reload("b") over ids a, b, c makes row 1 current.
    int current = rows.isEmpty() ? -1 : 0;
    for (int r = 0; r < rows.size(); ++r) {
        const OperatorRow& row = rows.at(r);
        grid->setItem(r, 0, new QTableWidgetItem(row.id));
        grid->setItem(r, 1, new QTableWidgetItem(row.name));
        grid->setItem(r, 2, new QTableWidgetItem(row.code));
        if (row.id == id)
            current = r;
    }
    grid->setCurrentCell(current, 0);
    showCurrent();
}

QString OperatorsTab::currentId() const
{
    const QTableWidgetItem* item = m_ui->DBGrid5->item(m_ui->DBGrid5->currentRow(), 0);
    return item ? item->text() : QString();
}

void OperatorsTab::showCurrent()
{
    const int row = m_ui->DBGrid5->currentRow();
    // Edit and Delete follow only whether the grid has rows, not the mode.
    const bool any = m_ui->DBGrid5->rowCount() > 0;
    m_ui->bitbtn9_1->setEnabled(any);
    m_ui->btnEdit->setEnabled(any);
    for (int c = 0; c < 3; ++c) {
        const QTableWidgetItem* item = m_ui->DBGrid5->item(row, c);
        // With no current row the item is null and the field gets an empty string.
        m_fields.at(c)->setText(item ? item->text() : QString());
    }
    // The password is never read back: the field stays empty, and empty keeps it on an edit.
    m_ui->Edit15->clear();
}

void OperatorsTab::leaveFields()
{
    // A click on the grid disables every field and turns Add back on, leaving any typed values in
    // place.
    setFieldsEnabled(false, false);
    m_ui->bitbtn8_1->setEnabled(true);
}

void OperatorsTab::setFieldsEnabled(bool id, bool others)
{
    m_ui->Edit12->setEnabled(id);
    for (QLineEdit* field : {m_ui->Edit13, m_ui->Edit14, m_ui->Edit15})
        field->setEnabled(others);
}

void OperatorsTab::startAdd()
{
    m_mode = Mode::Add;
    // Add empties all four fields and disables every button, Save included; Save comes back only
    // when followIdentifier sees a non-blank identifier.
    setFieldsEnabled(true, true);
    for (QLineEdit* field : std::as_const(m_fields))
        field->clear();
    m_ui->Edit12->setFocus();
    m_ui->bitbtn8_1->setEnabled(false);
    m_ui->bitbtn9_1->setEnabled(false);
    m_ui->btnEdit->setEnabled(false);
    m_ui->bitbtn10_4->setEnabled(false);
}

void OperatorsTab::startEdit()
{
    // The fields may have been emptied by the last save; an edit always starts from the grid's row,
    // never from empty fields that would blank the operator's name and code.
    showCurrent();
    m_mode = Mode::Edit;
    m_ui->bitbtn8_1->setEnabled(false);
    m_ui->bitbtn9_1->setEnabled(false);
    m_ui->btnEdit->setEnabled(false);
    m_ui->bitbtn10_4->setEnabled(true);
    // The identifier stays disabled during an edit; only name, code and password can change.
    setFieldsEnabled(false, true);
    m_ui->Edit13->setFocus();
}

void OperatorsTab::followIdentifier()
{
    // Whitespace counts as blank, so "  " keeps Save off; Delete stays off while an identifier is
    // being typed.
    m_ui->bitbtn10_4->setEnabled(!m_ui->Edit12->text().trimmed().isEmpty());
    m_ui->bitbtn9_1->setEnabled(false);
}

bool OperatorsTab::identifierFree()
{
    const QString id = m_ui->Edit12->text().trimmed();
    if (!Operators::exists(m_dm.db(), id))
        return true;
    warn(SetupOutcome{SetupOutcome::Status::Duplicate, id}.text(m_dm));
    return false;
}

void OperatorsTab::warn(const QString& text)
{
    m_dm.messages().show(u"Hint"_s, MessageIcon::Warning, text);
}

void OperatorsTab::save()
{
    guarded(m_dm, [this] {
        const OperatorEntry entry{m_ui->Edit12->text(), m_ui->Edit13->text(), m_ui->Edit14->text(),
                                  m_ui->Edit15->text()};
        // With m_mode None nothing is written, and only the reset below runs.
        if (m_mode == Mode::Add || m_mode == Mode::Edit) {
            // A taken identifier warns and returns with the fields still filled and the mode
            // unchanged, so the user can change it and save again.
            if (m_mode == Mode::Add && !identifierFree())
                return;
            const SetupOutcome outcome =
                m_mode == Mode::Add ? Operators::add(m_dm.db(), entry) : Operators::edit(m_dm.db(), entry);
            // A failed outcome shows its text and returns before the reset, so the entry can be
            // corrected and saved again.
            if (!outcome.ok()) {
                warn(outcome.text(m_dm));
                return;
            }
            // reload makes the saved operator the current row; its showCurrent fills the fields,
            // which the reset below then empties.
            reload(outcome.id);
            Q_EMIT operatorsChanged();
        }
        // Once a save succeeds, or when no mode was set, the fields are locked and emptied, the
        // mode returns to None, Add comes back on and Save goes off.
        setFieldsEnabled(false, false);
        for (QLineEdit* field : std::as_const(m_fields))
            field->clear();
        m_mode = Mode::None;
        m_ui->bitbtn8_1->setEnabled(true);
        m_ui->bitbtn10_4->setEnabled(false);
    });
}

void OperatorsTab::deleteOperator()
{
    guarded(m_dm, [this] {
        // The grid's operator: the fields may have been emptied by the last save.
        const QString id = currentId().trimmed();
        // The question names the operator; Cancel, or an empty id when the grid has no row, ends
        // here before anything is removed.
        if (!m_dm.messages().askOkCancel(u"Hint"_s, MessageIcon::Question,
                                         m_dm.text(TextKey{"Message", "Msg27"}) + u" '"_s + id + u" '?"_s) ||
            id.isEmpty())
            return;
        const SetupOutcome outcome = Operators::remove(m_dm.db(), id);
        if (!outcome.ok()) {
            warn(outcome.text(m_dm));
            return;
        }
        // With no id the first remaining row becomes current.
        reload();
        Q_EMIT operatorsChanged();
    });
}

bool OperatorsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and Enter are consumed here and move focus to the next field, so they never reach
        // the line edit.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    // Leaving a typed identifier that is taken warns at once, not only at the save.
    if (watched == m_ui->Edit12 && event->type() == QEvent::FocusOut && m_mode == Mode::Add &&
        m_ui->Edit12->isEnabled() && !m_ui->Edit12->text().trimmed().isEmpty())
        guarded(m_dm, [this] { identifierFree(); });
    // Every other event, the focus-out included after its check, goes to the base filter and
    // returns its result.
    return QWidget::eventFilter(watched, event);
}
