#pragma once

#include <QWidget>

#include <memory>

class QLineEdit;
class TDm;
namespace Ui {
class OperatorsTab;
}

// The operators page of the system settings window (TabSheet4): the operator grid and the add, edit
// and delete of one operator through the Operators operations. Neither the grid nor the password
// field ever shows a password or its hash.
class OperatorsTab : public QWidget
{
    Q_OBJECT

public:
    enum class Mode
    {
        None,
        Add,
        Edit,
    };

    explicit OperatorsTab(TDm& dm, QWidget* parent = nullptr);
    ~OperatorsTab() override;

    void applyTexts();
    // Fills the grid from the operator table and shows the operator with `id` (the first when none).
    void reload(const QString& id = QString());

    Mode mode() const { return m_mode; }
    // The identifier of the grid's current row; empty when there is none.
    QString currentId() const;

Q_SIGNALS:
    // An operator was added, renamed or deleted: the permissions page refills its list.
    void operatorsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCurrent();
    void leaveFields();
    void startAdd();
    void startEdit();
    void followIdentifier();
    // The duplicate check: warns and returns false when the identifier is taken.
    bool identifierFree();
    void save();
    void deleteOperator();
    void setFieldsEnabled(bool id, bool others);
    void warn(const QString& text);

    std::unique_ptr<Ui::OperatorsTab> m_ui;
    TDm& m_dm;
    Mode m_mode = Mode::None;
    QList<QLineEdit*> m_fields;
};
