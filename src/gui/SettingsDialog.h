#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class GroupsTab;
class OperatorsTab;
class PermissionsTab;
class QVBoxLayout;
class RoomsTab;
class SettingsTab;
class TDm;
class VipAccessTab;
namespace Ui {
class SettingsDialog;
}

// The system settings window (menu m1, permission F1): six tab pages on PageControl1, each hosting
// one tab widget: rooms (TabSheet1), VIP access (TabSheet2), groups (TabSheet3), operators
// (TabSheet4), settings (TabSheet5) and permissions (TabSheet6).
// The form TFmSystemSet (its objectName).
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    // `reloadBuildings` runs when the window closes: the main window shows the structure as it now is.
    SettingsDialog(TDm& dm, std::function<void()> reloadBuildings, QWidget* parent = nullptr);
    ~SettingsDialog() override;

    // Run when the window is first shown: texts, room types, the first tab, the building lists.
    void refreshPages();
    // The rooms tab's room type list, read again (the room type editor's Close button asks for it).
    void refreshRoomType();
    // The layout of TabSheet1 to TabSheet6, for the widget that page hosts.
    QVBoxLayout* tabPageLayout(int sheet) const;

    RoomsTab* roomsTab() const { return m_rooms; }
    GroupsTab* groupsTab() const { return m_groups; }
    VipAccessTab* vipAccessTab() const { return m_vipAccess; }
    OperatorsTab* operatorsTab() const { return m_operators; }
    SettingsTab* settingsTab() const { return m_settings; }
    PermissionsTab* permissionsTab() const { return m_permissions; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyTexts();

    std::unique_ptr<Ui::SettingsDialog> m_ui;
    TDm& m_dm;
    std::function<void()> m_reloadBuildings;
    RoomsTab* m_rooms = nullptr;
    GroupsTab* m_groups = nullptr;
    VipAccessTab* m_vipAccess = nullptr;
    OperatorsTab* m_operators = nullptr;
    SettingsTab* m_settings = nullptr;
    PermissionsTab* m_permissions = nullptr;
    bool m_shown = false;
    bool m_closed = false;
};
