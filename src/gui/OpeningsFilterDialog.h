#pragma once

#include "core/ops/records/OpeningHistory.h"

#include <QDialog>

#include <memory>

class TDm;
struct CardTypeNames;
namespace Ui {
class OpeningsFilterDialog;
}

// The history filter of the opening-records window: card type, building, room and days. Its query
// runs the history and closes the dialog as accepted, with the rows and the count line for the
// window; closing it without a query leaves nothing. A query that fails keeps the dialog open.
// The form TFrmOpeningsFilter (its objectName).
class OpeningsFilterDialog : public QDialog
{
    Q_OBJECT

public:
    OpeningsFilterDialog(TDm& dm, const CardTypeNames& names, QWidget* parent = nullptr);
    ~OpeningsFilterDialog() override;

    // The rows of the query that closed the dialog.
    const QList<OpeningRow>& rows() const { return m_rows; }
    // The window's count line: "Openings: " and the number of rows.
    QString countText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void resetToLastMonth();
    void runQuery();

    std::unique_ptr<Ui::OpeningsFilterDialog> m_ui;
    TDm& m_dm;
    QList<OpeningRow> m_rows;
};
