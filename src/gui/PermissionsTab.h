#pragma once

#include "core/ops/operators/Operators.h"

#include <QList>
#include <QWidget>

#include <memory>

class QCheckBox;
class TDm;
namespace Ui {
class PermissionsTab;
}

// The permissions page of the system settings window (TabSheet6): an operator chosen from the list,
// its fourteen permissions (F9 to F12 kept but hidden), saved by identifier through the Operators
// operations.
class PermissionsTab : public QWidget
{
    Q_OBJECT

public:
    explicit PermissionsTab(TDm& dm, QWidget* parent = nullptr);
    ~PermissionsTab() override;

    void applyTexts();
    // ChekBx1 to ChekBx14: FChekBxs, box i for F i.
    const QList<QCheckBox*>& FChekBxs() const { return m_boxes; }
    // The identifier of the operator chosen; empty when none is.
    QString chosenId() const;

public Q_SLOTS:
    // Refills the operator list, keeping the operator chosen while it still exists.
    void reloadOperators();

Q_SIGNALS:
    // The permissions of operator `id` were saved; they apply from the next check on.
    void permissionsSaved(const QString& id);

private:
    void chooseOperator();
    void showFlags(const PermissionFlags& flags);
    void selectAll(bool checked);
    void save();

    std::unique_ptr<Ui::PermissionsTab> m_ui;
    TDm& m_dm;
    QList<QCheckBox*> m_boxes;
};
