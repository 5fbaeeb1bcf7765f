/*
 * Builds the system settings window from six tab widgets that share one data module, places each
 * in its page's layout, and wires the tabs that depend on one another: a change to the rooms
 * reloads the groups tab's buildings, and a change to the operators reloads the permissions tab.
 * The pages are filled only on the first show, through refreshPages. Closing runs the groups tab's
 * closeDown and the caller's building reload once, however often done is called.
 */
#include "SettingsDialog.h"

#include "ui_SettingsDialog.h"

#include "GroupsTab.h"
#include "Guarded.h"
#include "OperatorsTab.h"
#include "PermissionsTab.h"
#include "RoomsTab.h"
#include "SettingsTab.h"
#include "VipAccessTab.h"
#include "core/db/TDm.h"

#include <QPushButton>
#include <QShowEvent>

using namespace Qt::StringLiterals;

SettingsDialog::SettingsDialog(TDm& dm, std::function<void()> reloadBuildings, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::SettingsDialog>()), m_dm(dm),
      m_reloadBuildings(std::move(reloadBuildings))
{
    m_ui->setupUi(this);
    // Adding it to the page layout makes the page its parent, so Qt deletes it with the dialog;
    // the raw member is never freed here.
    m_rooms = new RoomsTab(dm, m_ui->TabSheet1);
    m_ui->tabSheet1Layout->addWidget(m_rooms);
    m_groups = new GroupsTab(dm, m_ui->TabSheet3);
    m_ui->tabSheet3Layout->addWidget(m_groups);
    // Rooms saved or deleted change the buildings and floors the groups tab offers.
    connect(m_rooms, &RoomsTab::structureChanged, m_groups,
            [this] { guarded(m_dm, [this] { m_groups->reloadBuildings(); }); });
    m_vipAccess = new VipAccessTab(dm, m_ui->TabSheet2);
    m_ui->tabSheet2Layout->addWidget(m_vipAccess);
    m_operators = new OperatorsTab(dm, m_ui->TabSheet4);
    m_ui->tabSheet4Layout->addWidget(m_operators);
    m_settings = new SettingsTab(dm, m_ui->TabSheet5);
    m_ui->tabSheet5Layout->addWidget(m_settings);
    m_permissions = new PermissionsTab(dm, m_ui->TabSheet6);
    m_ui->tabSheet6Layout->addWidget(m_permissions);
    // Operators added, renamed or deleted are at once the ones the permissions tab offers.
    connect(m_operators, &OperatorsTab::operatorsChanged, m_permissions, &PermissionsTab::reloadOperators);
    connect(m_ui->bitbtn2, &QPushButton::clicked, this, &QDialog::accept);
}

SettingsDialog::~SettingsDialog() = default;

QVBoxLayout* SettingsDialog::tabPageLayout(int sheet) const
{
    // Sheet numbers follow the page names and start at one: 3 gives the groups page's layout,
    // while 0, 7 or any other number gives nullptr.
    switch (sheet) {
    case 1:
        return m_ui->tabSheet1Layout;
    case 2:
        return m_ui->tabSheet2Layout;
    case 3:
        return m_ui->tabSheet3Layout;
    case 4:
        return m_ui->tabSheet4Layout;
    case 5:
        return m_ui->tabSheet5Layout;
    case 6:
        return m_ui->tabSheet6Layout;
    default:
        return nullptr;
    }
}

void SettingsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows keep what the operator left on the pages; only the first show fills them.
    if (m_shown)
        return;
    m_shown = true;
    refreshPages();
}

void SettingsDialog::refreshPages()
{
    guarded(m_dm, [this] {
        m_groups->forgetPendingRoom();
        applyTexts();
        m_rooms->applyTexts();
        m_groups->applyTexts();
        m_rooms->refreshRoomType();
        // Each fill returns to index 0, the rooms page.
        m_ui->PageControl1->setCurrentIndex(0);
        m_rooms->reloadBuildings();
        m_groups->reloadBuildings();
        m_operators->reload();
        m_permissions->reloadOperators();
        m_settings->load();
    });
}

void SettingsDialog::applyTexts()
{
    setWindowTitle(m_dm.text(TextKey{"Menu", "m1"}));
    // Tab indices start at zero, so index 0 takes the text of TabSheet1 and index 5 takes that of
    // TabSheet6.
    m_ui->PageControl1->setTabText(0, m_dm.text(TextKey{"TabSheet", "TabSheet1"}));
    m_ui->PageControl1->setTabText(1, m_dm.text(TextKey{"TabSheet", "TabSheet2"}));
    m_ui->PageControl1->setTabText(2, m_dm.text(TextKey{"TabSheet", "TabSheet3"}));
    m_ui->PageControl1->setTabText(3, m_dm.text(TextKey{"TabSheet", "TabSheet4"}));
    m_ui->PageControl1->setTabText(4, m_dm.text(TextKey{"TabSheet", "TabSheet5"}));
    m_ui->PageControl1->setTabText(5, m_dm.text(TextKey{"TabSheet", "TabSheet6"}));
    m_ui->bitbtn2->setText(m_dm.text(TextKey{"bitbtn", "Close"}));
}

void SettingsDialog::refreshRoomType()
{
    guarded(m_dm, [this] { m_rooms->refreshRoomType(); });
}

void SettingsDialog::done(int result)
{
    // m_closed makes a second done, such as a reject after an accept, skip closeDown and the
    // building reload; the base done below still runs each time.
    if (!m_closed) {
        m_closed = true;
        guarded(m_dm, [this] { m_groups->closeDown(); });
        // Always, not only while the rooms grid shows rows: the last building deleted must leave
        // the main window's list too.
        if (m_reloadBuildings)
            m_reloadBuildings();
    }
    QDialog::done(result);
}
