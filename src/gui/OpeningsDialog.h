#pragma once

#include "core/ops/records/OpeningHistory.h"
#include "core/ops/records/RecordCollection.h"
#include "core/settings/CardTypeNames.h"

#include <QDialog>

#include <memory>

class CardTransactions;
class TDm;
namespace Ui {
class OpeningsDialog;
}

// The opening-records window: reads a record card into the opening tables, lists the rows of the card
// read last or the history through the filter dialog, and prints or exports what it lists. Opened
// modally from the main window's menu item m6. Print and export are on only while a list is shown.
// The form TFmOpenings (its objectName).
class OpeningsDialog : public QDialog
{
    Q_OBJECT

public:
    OpeningsDialog(TDm& dm, CardTransactions& cards, const CardTypeNames& names, QWidget* parent = nullptr);
    ~OpeningsDialog() override;

    // Run when the window is first shown: texts, and the grid starts empty.
    void prepareForm();
    // Reads the record card on the encoder and lists its rows.
    void readRecordCard();
    // The toggle: the rows of the card read last, with reading and the history off; pressed again,
    // the window is empty.
    void toggleLastCard();
    // The history through the filter dialog; closing the dialog without a query leaves the window empty.
    void showHistory();
    // The alerts window over the collected records (F6).
    void showAlerts();
    void printRows();
    void exportRows();
    // Lists rows in the grid (what print and export use); the record number column stays empty for
    // rows that have none.
    void showRows(const QList<OpeningRow>& rows);
    void clearRows();

    const CollectionOutcome& lastOutcome() const { return m_outcome; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void collect();
    void setReportsEnabled(bool enabled);

    std::unique_ptr<Ui::OpeningsDialog> m_ui;
    TDm& m_dm;
    CardTransactions& m_cards;
    RecordCollection m_collection;
    CollectionOutcome m_outcome;
    CardTypeNames m_names;
    QList<OpeningRow> m_rows;
    bool m_lastCardShown = false;
    bool m_shown = false;
};
