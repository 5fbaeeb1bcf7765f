#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class GroupsTab;
class QVBoxLayout;
class RoomsTab;
class TDm;
namespace Ui {
class TFmSystemSet;
}

// The system settings window (menu m1, permission F1): six tab pages on PageControl1, each hosting
// one tab widget. TabSheet1 holds the rooms tab and TabSheet3 the groups tab; the others take their
// widgets through tabPageLayout().
class TFmSystemSet : public QDialog
{
    Q_OBJECT

public:
    // `reloadBuildings` runs when the window closes: the main window shows the structure as it now is.
    TFmSystemSet(TDm& dm, std::function<void()> reloadBuildings, QWidget* parent = nullptr);
    ~TFmSystemSet() override;

    // Run when the window is first shown: texts, room types, the first tab, the building lists.
    void FormShow();
    // The rooms tab's room type list, read again (the room type editor's Close button asks for it).
    void refreshRoomType();
    // The layout of TabSheet1 to TabSheet6, for the widget that page hosts.
    QVBoxLayout* tabPageLayout(int sheet) const;

    RoomsTab* roomsTab() const { return m_rooms; }
    GroupsTab* groupsTab() const { return m_groups; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyTexts();

    std::unique_ptr<Ui::TFmSystemSet> m_ui;
    TDm& m_dm;
    std::function<void()> m_reloadBuildings;
    RoomsTab* m_rooms = nullptr;
    GroupsTab* m_groups = nullptr;
    bool m_shown = false;
    bool m_closed = false;
};
