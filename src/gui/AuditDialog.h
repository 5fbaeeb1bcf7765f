#pragma once

#include "core/ops/records/IssueLog.h"

#include <QDialog>

#include <memory>

class TDm;
struct CardTypeNames;
namespace Ui {
class AuditDialog;
}

// The card-issue audit: the issued-card log for a range of days and a card type, newest first, with
// the report's preview and the spreadsheet export. Needs no permission. The query runs when the
// window is shown; print and export are enabled from the first query on.
// The form TFmAuditor (its objectName).
class AuditDialog : public QDialog
{
    Q_OBJECT

public:
    AuditDialog(TDm& dm, const CardTypeNames& names, QWidget* parent = nullptr);
    ~AuditDialog() override;

    const QList<IssueLogRow>& rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void queryLastMonth();
    void runQuery();
    void printReport();
    void exportRows();

    std::unique_ptr<Ui::AuditDialog> m_ui;
    TDm& m_dm;
    QString m_all;
    QList<IssueLogRow> m_rows;
};
