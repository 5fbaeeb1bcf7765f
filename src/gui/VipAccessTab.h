#pragma once

#include <QWidget>

#include <memory>

class TDm;
namespace Ui {
class VipAccessTab;
}

// The VIP access page of the system settings window (TabSheet2): the eight VIP access names of the
// current language file, of which 2 to 7 can be renamed. The guest page and the staff, function and
// read-card windows show a new name the next time they open.
class VipAccessTab : public QWidget
{
    Q_OBJECT

public:
    explicit VipAccessTab(TDm& dm, QWidget* parent = nullptr);
    ~VipAccessTab() override;

    void applyTexts();
    // Rebuilds the list from the language file: whenever the page is shown and after a save.
    void rebuild();

    // The digit of the entry selected; empty before any selection.
    const QString& R_VipAccessId() const { return m_R_VipAccessId; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void selectEntry();
    void startEdit();
    void save();

    std::unique_ptr<Ui::VipAccessTab> m_ui;
    TDm& m_dm;
    QString m_R_VipAccessId;
};
