#pragma once

#include "core/ops/RecordCollection.h"

#include <QDialog>

#include <memory>

class CardTransactions;
class TDm;
namespace Ui {
class TFmOpenings;
}

// The opening-records window: reads a record card into the opening tables and lists its rows.
// Opened modally from the main window's menu item m6.
class TFmOpenings : public QDialog
{
    Q_OBJECT

public:
    TFmOpenings(TDm& dm, CardTransactions& cards, QWidget* parent = nullptr);
    ~TFmOpenings() override;

    // Run when the window is first shown: texts, and the grid starts empty.
    void FormShow();
    // Reads the record card on the encoder and lists its rows.
    void readRecordCard();
    // Lists rows in the grid; the record number column stays empty for rows that have none.
    void showRows(const QList<OpeningRow>& rows);
    void clearRows();

    const CollectionOutcome& lastOutcome() const { return m_outcome; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void collect();

    std::unique_ptr<Ui::TFmOpenings> m_ui;
    TDm& m_dm;
    CardTransactions& m_cards;
    RecordCollection m_collection;
    CollectionOutcome m_outcome;
    bool m_shown = false;
};
