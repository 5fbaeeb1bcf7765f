#pragma once

#include <QWidget>

#include <memory>

class QLineEdit;
class TDm;
namespace Ui {
class SettingsTab;
}

// The settings page of the system settings window (TabSheet5): hotel name, date pattern, check-out
// time and database path, each written to config.xml at every change of its field. The date pattern
// and the database apply at the next start; the program keeps the database it has open. A value the
// settings refuse (HotelSettings::settingRefusal) is not written; when the operator leaves the field
// with it, the refusal is shown and the field shows the stored value again.
class SettingsTab : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsTab(TDm& dm, QWidget* parent = nullptr);
    ~SettingsTab() override;

    void applyTexts();
    // The four fields from config.xml, as when the settings window is shown.
    void load();

private:
    void store(QLineEdit* field);
    void refuseLeftValue(QLineEdit* field);
    void chooseDatabase();

    std::unique_ptr<Ui::SettingsTab> m_ui;
    TDm& m_dm;
    // Edit16 to Edit19, by the fields' tags 1 to 4.
    QList<QLineEdit*> m_fields;
};
