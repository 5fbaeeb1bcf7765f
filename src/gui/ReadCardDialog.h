#pragma once

#include "core/Messages.h"
#include "core/ops/read/ReadCard.h"

#include <QDialog>

#include <functional>
#include <memory>

class CardTransactions;
class TDm;
namespace Ui {
class ReadCardDialog;
}

// The read-card window: reads whatever card lies on the encoder, lists it in plain words and can
// clear it. Opened modally from the main window's menu item m5.
// The form TFmReadCard (its objectName).
class ReadCardDialog : public QDialog
{
    Q_OBJECT

public:
    // `refreshBoard` shows the room board again after a guest card was cleared and its rooms freed.
    ReadCardDialog(TDm& dm, CardTransactions& cards, std::function<void()> refreshBoard,
                   QWidget* parent = nullptr);
    ~ReadCardDialog() override;

    // Run when the window is first shown: texts, the card on the encoder, the auto-close box.
    void prepareAndRead();
    // Reads and lists the card on the encoder.
    void readCardAgain();
    // Clears the card listed.
    void clearListedCard();
    // Keeps the auto-close box in config.xml (AutoCloseRD).
    void rememberAutoClose();

    const ReadCard& reader() const { return m_reader; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void listCard();
    void clearCard();
    void showResult(const CardResultView& view);
    void showHint(TextKey message, MessageIcon icon);

    std::unique_ptr<Ui::ReadCardDialog> m_ui;
    TDm& m_dm;
    CardTransactions& m_cards;
    std::function<void()> m_refreshBoard;
    ReadCard m_reader;
    bool m_shown = false;
};
