/*
 * Lists the VIP access names from the language stores and lets one be renamed in three steps.
 * Picking an entry copies its digit and name, and the edit button, enabled only for an entry
 * HotelSettings calls editable, opens the name box. The save button then checks the name, asks for
 * confirmation and writes it. rebuild locks every control again, so each save or each showing of
 * the page starts over from the list.
 */
#include "VipAccessTab.h"

#include "ui_VipAccessTab.h"

#include "Guarded.h"
#include "core/Messages.h"
#include "core/db/TDm.h"
#include "core/ops/hotel/HotelSettings.h"

using namespace Qt::StringLiterals;

VipAccessTab::VipAccessTab(TDm& dm, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::VipAccessTab>()), m_dm(dm)
{
    m_ui->setupUi(this);
    connect(m_ui->ListView_VipAccess, &QListWidget::itemSelectionChanged, this, &VipAccessTab::selectEntry);
    connect(m_ui->bitbtn6, &QPushButton::clicked, this, &VipAccessTab::startEdit);
    connect(m_ui->bitbtn10_1, &QPushButton::clicked, this, &VipAccessTab::save);
    applyTexts();
    rebuild();
}

VipAccessTab::~VipAccessTab() = default;

void VipAccessTab::applyTexts()
{
    m_ui->RadioButton11->setText(m_dm.text(TextKey{"RadioButton", "RadioButton11"}));
    m_ui->bitbtn6->setText(m_dm.text(TextKey{"bitbtn", "bitbtn6"}));
    m_ui->bitbtn10_1->setText(m_dm.text(TextKey{"bitbtn", "bitbtn10"}));
}

void VipAccessTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    rebuild();
}

void VipAccessTab::rebuild()
{
    QListWidget* list = m_ui->ListView_VipAccess;
    // Keeps itemSelectionChanged from calling selectEntry while the list is cleared and refilled.
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(HotelSettings::vipAccessEntries(m_dm.stores()));
    m_R_VipAccessId.clear();
    m_ui->Edit4->clear();
    m_ui->Edit4->setEnabled(false);
    m_ui->bitbtn6->setEnabled(false);
    m_ui->bitbtn10_1->setEnabled(false);
}

void VipAccessTab::selectEntry()
{
    const QListWidgetItem* item = m_ui->ListView_VipAccess->currentItem();
    if (!item)
        return;
    const QString entry = item->text();
    // Each entry begins with its one digit, and its name begins at the fourth character; a first
    // character that is not a digit makes toInt below give 0.
    m_R_VipAccessId = entry.left(1);
    m_ui->Edit4->setText(entry.mid(3));
    m_ui->bitbtn6->setEnabled(HotelSettings::vipAccessEditable(m_R_VipAccessId.toInt()));
}

void VipAccessTab::startEdit()
{
    m_ui->Edit4->setEnabled(true);
    m_ui->Edit4->setFocus();
    m_ui->bitbtn10_1->setEnabled(true);
}

void VipAccessTab::save()
{
    guarded(m_dm, [this] {
        // A refusal shows its reason and leaves the box open with focus, and nothing is written.
        if (const std::optional<TextKey> refusal = HotelSettings::vipNameRefusal(m_ui->Edit4->text())) {
            m_dm.messages().show(u"Hint"_s, MessageIcon::Warning, m_dm.text(*refusal));
            m_ui->Edit4->setFocus();
            return;
        }
        // Cancel leaves the box and the save button enabled, with the text as typed.
        if (!m_dm.messages().askOkCancel(u"Hint"_s, MessageIcon::Question,
                                         m_dm.text(TextKey{"Message", "Msg16"})))
            return;
        HotelSettings::renameVipAccess(m_dm.stores(), m_R_VipAccessId.toInt(), m_ui->Edit4->text());
        rebuild();
    });
}
