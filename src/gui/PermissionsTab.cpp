/*
 * Lists the operators in a combo box with each identifier as item data, and shows and saves the
 * fourteen permission flags of the chosen operator through ChekBx1 to ChekBx14. Choosing an
 * operator loads its flags and enables Save. Save reads every box, hidden ones included, and hands
 * the flags to Operators::savePermissions with the chosen identifier, then disables Save and emits
 * permissionsSaved. reloadOperators keeps the choice while its identifier still exists; otherwise
 * it unchecks every box and disables Save.
 */
#include "PermissionsTab.h"

#include "ui_PermissionsTab.h"

#include "Guarded.h"
#include "core/Messages.h"
#include "core/db/TDm.h"

using namespace Qt::StringLiterals;

PermissionsTab::PermissionsTab(TDm& dm, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::PermissionsTab>()), m_dm(dm)
{
    m_ui->setupUi(this);
    // Boxes are found by objectName, so m_boxes[i] holds ChekBx(i+1), which is flag i of
    // PermissionFlags.
    for (int i = 1; i <= 14; ++i)
        m_boxes.append(findChild<QCheckBox*>(u"ChekBx"_s + QString::number(i)));
    // F9 to F12 gate nothing; they are kept as stored and set by select-all.
    for (int i = 9; i <= 12; ++i)
        m_boxes.at(i - 1)->hide();

    connect(m_ui->ComboBox4, &QComboBox::activated, this, &PermissionsTab::chooseOperator);
    connect(m_ui->CheckBox1, &QCheckBox::clicked, this, &PermissionsTab::selectAll);
    connect(m_ui->bitbtn10_3, &QPushButton::clicked, this, &PermissionsTab::save);

    applyTexts();
    reloadOperators();
}

PermissionsTab::~PermissionsTab() = default;

void PermissionsTab::applyTexts()
{
    static constexpr TextKey kFlagTexts[14] = {
        TextKey{"permission", "F1"},  TextKey{"permission", "F2"},  TextKey{"permission", "F3"},
        TextKey{"permission", "F4"},  TextKey{"permission", "F5"},  TextKey{"permission", "F6"},
        TextKey{"permission", "F7"},  TextKey{"permission", "F8"},  TextKey{"permission", "F9"},
        TextKey{"permission", "F10"}, TextKey{"permission", "F11"}, TextKey{"permission", "F12"},
        TextKey{"permission", "F13"}, TextKey{"permission", "F14"},
    };
    // Texts go by position: kFlagTexts[i] labels m_boxes[i].
    for (int i = 0; i < 14; ++i)
        m_boxes.at(i)->setText(m_dm.text(kFlagTexts[i]));
    m_ui->lb6->setText(m_dm.text(TextKey{"label", "lb6"}));
    m_ui->CheckBox14->setTitle(m_dm.text(TextKey{"CheckBox", "CheckBox14"}));
    m_ui->CheckBox1->setText(m_dm.text(TextKey{"RadioButton", "RadioButton19"}));
    m_ui->bitbtn10_3->setText(m_dm.text(TextKey{"bitbtn", "bitbtn10"}));
}

QString PermissionsTab::chosenId() const
{
    return m_ui->ComboBox4->currentData().toString();
}

void PermissionsTab::reloadOperators()
{
    guarded(m_dm, [this] {
        const QString chosen = chosenId();
        QComboBox* list = m_ui->ComboBox4;
        list->clear();
        // One entry per operator, its identifier beside it: two operators of one name are two entries.
        for (const OperatorRow& row : Operators::rows(m_dm.db()))
            list->addItem(row.choiceText(), row.id);
        // An empty previous choice skips the search and gives -1. findData also gives -1 when the
        // identifier is gone, and index -1 leaves the list with no current entry.
        const int index = chosen.isEmpty() ? -1 : list->findData(chosen);
        list->setCurrentIndex(index);
        if (index < 0) {
            showFlags({});
            m_ui->bitbtn10_3->setEnabled(false);
        }
    });
}

void PermissionsTab::chooseOperator()
{
    guarded(m_dm, [this] {
        m_ui->bitbtn10_3->setEnabled(true);
        // An operator with no stored flags (an empty optional) shows every box unchecked.
        showFlags(Operators::permissions(m_dm.db(), chosenId()).value_or(PermissionFlags{}));
    });
}

void PermissionsTab::showFlags(const PermissionFlags& flags)
{
    for (int i = 0; i < 14; ++i)
        m_boxes.at(i)->setChecked(flags[static_cast<std::size_t>(i)]);
}

void PermissionsTab::selectAll(bool checked)
{
    for (QCheckBox* box : std::as_const(m_boxes))
        box->setChecked(checked);
}

void PermissionsTab::save()
{
    guarded(m_dm, [this] {
        // Zero-initialised, then all fourteen flags are overwritten from the boxes. Hidden F9 to
        // F12 therefore save whatever showFlags or select-all last put in them.
        PermissionFlags flags{};
        for (int i = 0; i < 14; ++i)
            flags[static_cast<std::size_t>(i)] = m_boxes.at(i)->isChecked();
        const QString id = chosenId();
        const SetupOutcome outcome = Operators::savePermissions(m_dm, id, flags);
        // NoPermission returns without a message from this tab, and Save stays enabled.
        if (outcome.status == SetupOutcome::Status::NoPermission)
            return;
        if (!outcome.ok()) {
            m_dm.messages().show(u"Hint"_s, MessageIcon::Warning, outcome.text(m_dm));
            return;
        }
        // Save stays off until an operator is chosen again, since only chooseOperator turns it
        // back on.
        m_ui->bitbtn10_3->setEnabled(false);
        Q_EMIT permissionsSaved(id);
    });
}
