/*
 * Runs the read-card window. On its first show it sets the translated texts, reads the card on the
 * encoder through the ReadCard member, lists it, and then sets the auto-close box from config. The
 * read and clear buttons run listCard and clearCard through guarded(). These turn ReadCard's
 * outcomes into warning boxes, the listing memo, the success or failure picture and the result
 * label. A clear that succeeds with the auto-close box ticked ends the dialog as accepted.
 */
#include "ReadCardDialog.h"

#include "ui_ReadCardDialog.h"

#include "Guarded.h"
#include "Images.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/settings/ConfigKeys.h"

using namespace Qt::StringLiterals;

ReadCardDialog::ReadCardDialog(TDm& dm, CardTransactions& cards, std::function<void()> refreshBoard,
                               QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ReadCardDialog>()), m_dm(dm), m_cards(cards),
      m_refreshBoard(std::move(refreshBoard)), m_reader(dm, cards)
{
    m_ui->setupUi(this);
    // Img_S and Img_F are the success and failure pictures; showResult makes exactly one of them
    // visible.
    m_ui->Img_S->setPixmap(Images::statusImage(4));
    m_ui->Img_F->setPixmap(Images::statusImage(5));
    connect(m_ui->m5, &QPushButton::clicked, this, &ReadCardDialog::readCardAgain);
    connect(m_ui->bitbtn11, &QPushButton::clicked, this, &ReadCardDialog::clearListedCard);
    connect(m_ui->CheckBox13, &QCheckBox::clicked, this, &ReadCardDialog::rememberAutoClose);
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

ReadCardDialog::~ReadCardDialog() = default;

void ReadCardDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shown again after being minimised is not a new opening: the card is not read again.
    if (m_shown)
        return;
    m_shown = true;
    prepareAndRead();
}

void ReadCardDialog::prepareAndRead()
{
    // Set on CardTransactions before the first read of this opening of the window.
    m_cards.setResultBoxFlag(false);
    setWindowTitle(m_dm.text(TextKey{"Menu", "m5"}));
    m_ui->m5->setText(m_dm.text(TextKey{"Menu", "m5"}));
    m_ui->bitbtn11->setText(m_dm.text(TextKey{"bitbtn", "bitbtn11"}));
    m_ui->BitBtn2->setText(m_dm.text(TextKey{"bitbtn", "Close"}));
    m_ui->CheckBox13->setText(m_dm.text(TextKey{"CheckBox", "CheckBox13"}));
    readCardAgain();
    // setChecked does not emit clicked, so loading the value does not write it back through
    // rememberAutoClose. Any nonzero integer after trimming is on; an empty or non-numeric value
    // gives 0, off.
    m_ui->CheckBox13->setChecked(m_dm.config(ConfigKeys::AutoCloseRD).trimmed().toInt() != 0);
}

void ReadCardDialog::readCardAgain()
{
    guarded(m_dm, [this] { listCard(); });
}

void ReadCardDialog::listCard()
{
    // The memo and the clear button are reset first, so a refused read leaves nothing listed and
    // nothing to clear.
    m_ui->Memo1->clear();
    m_ui->bitbtn11->setEnabled(false);
    const ReadOutcome outcome = m_reader.read();
    // A refusal shows one warning and leaves the result picture and label as they were.
    if (outcome.refusal) {
        showHint(*outcome.refusal, MessageIcon::Warning);
        return;
    }
    const CardListing& listing = m_reader.listing();
    for (const TextKey& warning : listing.warnings)
        showHint(warning, MessageIcon::Warning);
    m_ui->Memo1->setPlainText(listing.lines.join(u'\n'));
    // A failed listing still shows the lines it has; the failure text goes only to the Qt warning
    // log.
    if (listing.failed)
        qWarning("read card: %s", qUtf8Printable(listing.failure));
    m_ui->bitbtn11->setEnabled(m_reader.clearable());
    showResult(outcome.result);
}

void ReadCardDialog::clearListedCard()
{
    guarded(m_dm, [this] { clearCard(); });
}

void ReadCardDialog::clearCard()
{
    const ClearOutcome outcome = m_reader.clear();
    if (outcome.refusal) {
        showHint(*outcome.refusal, MessageIcon::Warning);
        return;
    }
    // The card is cleared whatever the board does; a board that cannot be redrawn is only shown.
    if (outcome.roomFreed && m_refreshBoard)
        guarded(m_dm, m_refreshBoard);
    // The memo is emptied only when the card was actually cleared.
    if (outcome.cleared)
        m_ui->Memo1->clear();
    if (outcome.result)
        showResult(*outcome.result);
    // A database error is reported in its own box after the result, with its detail added to the
    // message.
    if (!outcome.databaseError.isEmpty()) {
        m_dm.messages().show(
            u"Error"_s, MessageIcon::Error,
            withDetail(m_dm.text(TextKey{"Message", "MsgClearNotRecorded"}), outcome.databaseError));
    }
    // When the card was not cleared, the clear button and the window stay as they are.
    if (!outcome.cleared)
        return;
    m_ui->bitbtn11->setEnabled(false);
    if (m_ui->CheckBox13->isChecked())
        accept();
}

void ReadCardDialog::rememberAutoClose()
{
    // Stored as "1" or "0", the form prepareAndRead reads back.
    m_dm.stores().setConfig(ConfigKeys::AutoCloseRD, m_ui->CheckBox13->isChecked() ? u"1"_s : u"0"_s);
}

void ReadCardDialog::showResult(const CardResultView& view)
{
    const QString text = m_dm.text(view.message);
    m_ui->Img_S->setVisible(view.succeeded);
    m_ui->Img_F->setVisible(!view.succeeded);
    m_ui->Label1->setText(text);
    // The label is always updated; a box is shown only when the view asks for one.
    if (view.messageBox)
        m_dm.messages().show(u"Hint"_s, MessageIcon::Information, text);
}

void ReadCardDialog::showHint(TextKey message, MessageIcon icon)
{
    m_dm.messages().show(u"Hint"_s, icon, m_dm.text(message));
}
