/*
 * Wraps a Picker in a dialog with two grids: buildings in DBGrid1 and, in DBGrid2, whatever column
 * and rows the picker offers below. A click on a building asks the picker for a reaction, refills
 * the lower grid and then reacts to it. A double click on a lower row passes that row's text to
 * the picker. Each reaction may show a warning and may close the dialog as accepted. The
 * auto-close check box starts from the picker's setting and writes changes back to it.
 */
#include "PickerDialog.h"

#include "ui_PickerDialog.h"

#include "Guarded.h"
#include "Modal.h"
#include "core/Messages.h"
#include "core/db/Database.h"
#include "core/db/TDm.h"

#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {
void fill(const TDm& dm, QTableWidget* grid, const QString& column, const QStringList& rows)
{
    grid->clearContents();
    // An empty column name gives the grid no column.
    grid->setColumnCount(column.isEmpty() ? 0 : 1);
    if (!column.isEmpty()) {
        const std::optional<TextKey> title = Picker::columnTitle(column);
        // The header is the translated title when Picker has one for the column, and the raw name
        // otherwise, e.g. building_name with no title is shown as is.
        grid->setHorizontalHeaderLabels({title ? dm.text(*title) : column});
    }
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < rows.size(); ++row)
        grid->setItem(row, 0, new QTableWidgetItem(rows.at(row)));
}
} // namespace

PickerDialog::PickerDialog(TDm& dm, PickerMode mode, PickerTarget& target, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::PickerDialog>()), m_dm(dm), m_picker(dm, mode, target)
{
    m_ui->setupUi(this);
    setWindowTitle(dm.text(TextKey{"label", "lb38"}));
    m_ui->CheckBox15->setText(dm.text(TextKey{"CheckBox", "CheckBox15"}));
    m_ui->CheckBox15->setChecked(m_picker.autoClose());
    m_ui->Panel1->setVisible(m_picker.showsAutoClose());
    m_ui->DBGrid1->setVisible(m_picker.showsBuildingGrid());

    guarded(m_dm, [this] {
        fill(m_dm, m_ui->DBGrid1, u"building_name"_s, m_picker.buildingRows());
        fillLower();
    });
    if (m_picker.showsOnlyBuildings()) {
        m_ui->DBGrid2->hide();
        // With the lower grid hidden, the window shrinks to the building grid's maximum height
        // plus a fixed margin.
        resize(width(), m_ui->DBGrid1->maximumHeight() + 35);
    }

    connect(m_ui->DBGrid1, &QTableWidget::cellClicked, this, [this](int row, int) { chooseBuilding(row); });
    connect(m_ui->DBGrid2, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { pickEntry(row); });
    connect(m_ui->CheckBox15, &QCheckBox::toggled, this, [this](bool on) { m_picker.setAutoClose(on); });
}

PickerDialog::~PickerDialog() = default;

void PickerDialog::pick(TDm& dm, PickerMode mode, PickerTarget& target, QWidget* parent)
{
    PickerDialog picker(dm, mode, target, parent);
    // The dialog lives on the stack, so it is destroyed once Modal::exec returns.
    Modal::exec(picker);
}

PickerDialog* PickerDialog::showBeside(TDm& dm, PickerTarget& target, QWidget* parent)
{
    auto* picker = new PickerDialog(dm, PickerMode::FunctionRoom, target, parent);
    // With WA_DeleteOnClose the dialog deletes itself when it closes, after which the returned
    // pointer must not be used.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setModal(false);
    picker->show();
    return picker;
}

void PickerDialog::fillLower()
{
    fill(m_dm, m_ui->DBGrid2, m_picker.lowerColumn(), m_picker.lowerRows());
}

void PickerDialog::chooseBuilding(int row)
{
    const QTableWidgetItem* item = m_ui->DBGrid1->item(row, 0);
    // A click where no item exists gives a null item, and nothing happens.
    if (!item)
        return;
    guarded(m_dm, [this, item] {
        // The reaction is taken first and the lower grid refilled to the state the click produced;
        // only then may react warn or close the dialog.
        const Picker::Reaction reaction = m_picker.clickBuilding(item->text());
        fillLower();
        react(reaction);
    });
}

void PickerDialog::pickEntry(int row)
{
    const QTableWidgetItem* item = m_ui->DBGrid2->item(row, 0);
    if (!item)
        return;
    guarded(m_dm, [this, item] { react(m_picker.pickLower(item->text())); });
}

void PickerDialog::react(const Picker::Reaction& reaction)
{
    // The warning text is the translated message, a space, then the suffix.
    if (reaction.warning)
        m_dm.messages().show(u"Hint"_s, MessageIcon::Warning,
                             m_dm.text(reaction.warning->message) + u' ' + reaction.warning->suffix);
    // accept ends the modal loop of pick(); a dialog from showBeside closes and deletes itself.
    if (reaction.close)
        accept();
}
