/*
 * Builds a channel card request from one building choice and 64 per-channel floor lists, and
 * writes it through ChannelCard. The texts and the building list are loaded once, at the first
 * show. Choosing a building refills every floor list from that building's floors. The setup button
 * reads the current selections into a ChannelCardRequest and reports the outcome either in a
 * warning box or in Label17. Every handler runs inside guarded() with the same TDm.
 */
#include "ChannelCardDialog.h"

#include "ui_ChannelCardDialog.h"

#include "Guarded.h"

#include "core/db/TDm.h"

using namespace Qt::StringLiterals;

ChannelCardDialog::ChannelCardDialog(TDm& dm, CardTransactions& cards, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::ChannelCardDialog>()), m_dm(dm), m_cards(cards)
{
    m_ui->setupUi(this);
    connect(m_ui->cmbBuilding, &QComboBox::currentTextChanged, this,
            [this] { guarded(m_dm, [this] { listBuildingFloors(); }); });
    connect(m_ui->btsetup, &QPushButton::clicked, this, [this] { guarded(m_dm, [this] { writeCard(); }); });
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

ChannelCardDialog::~ChannelCardDialog() = default;

void ChannelCardDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showEvent runs on every show; the flag limits form preparation to the first one, so showing
    // the window again keeps the operator's choices.
    if (m_shown)
        return;
    m_shown = true;
    guarded(m_dm, [this] { prepareForm(); });
}

QComboBox* ChannelCardDialog::floorList(int channel) const
{
    // Looks the combo up by objectName: channel 7 becomes "cmbfloor7". The result is null when no
    // such child exists.
    return findChild<QComboBox*>(u"cmbfloor%1"_s.arg(channel));
}

void ChannelCardDialog::prepareForm()
{
    setWindowTitle(m_dm.text(TextKey{"Menu", "m14"}));
    m_ui->lbBuilding->setText(m_dm.text(TextKey{"label", "lb0"}));
    m_ui->btsetup->setText(m_dm.text(TextKey{"bitbtn", "bitbtn3"}));
    m_ui->BitBtn2->setText(m_dm.text(TextKey{"bitbtn", "Close"}));
    for (int column = 1; column <= 4; ++column) {
        findChild<QLabel*>(u"lbChannel0%1"_s.arg(column))->setText(m_dm.text(TextKey{"label", "lbchannel"}));
        findChild<QLabel*>(u"lbFloor0%1"_s.arg(column))->setText(m_dm.text(TextKey{"label", "lb10"}));
    }
    // Blocked so that filling the list and clearing its selection don't fire currentTextChanged,
    // which would fill the floor lists before any building is chosen.
    const QSignalBlocker quiet(m_ui->cmbBuilding);
    m_ui->cmbBuilding->clear();
    m_ui->cmbBuilding->addItems(m_dm.buildingNames());
    m_ui->cmbBuilding->setCurrentIndex(-1);
}

void ChannelCardDialog::listBuildingFloors()
{
    // The building name is trimmed before the floor lookup, so surrounding spaces don't affect it.
    const QStringList floors = m_dm.LoadFloorOfCombo(m_ui->cmbBuilding->currentText().trimmed());
    for (int channel = 1; channel <= 64; ++channel) {
        QComboBox* list = floorList(channel);
        list->setEnabled(true);
        list->clear();
        list->addItems(floors);
        // The empty entry sets a channel back to no floor; it is where every channel starts.
        list->addItem(QString());
        list->setCurrentIndex(list->count() - 1);
    }
}

ChannelCardRequest ChannelCardDialog::request() const
{
    ChannelCardRequest r;
    r.building = m_ui->cmbBuilding->currentText();
    for (int channel = 1; channel <= 64; ++channel)
        r.floors.at(static_cast<std::size_t>(channel - 1)) = floorList(channel)->currentText();
    return r;
}

void ChannelCardDialog::writeCard()
{
    const FunctionCardOutcome out = ChannelCard(m_dm, m_cards).issue(request());
    const QString text = out.text(m_dm);
    // A failed issue, or a blank write that failed, is shown only as a warning box and leaves
    // Label17 unchanged.
    if (!out.issueResult || out.status == FunctionCardOutcome::Status::BlankWriteFailed) {
        m_dm.messages().show(out.caption, MessageIcon::Warning, text);
        return;
    }
    // The card is written with both channels; each channel whose floor a later one repeats is told.
    for (qsizetype n = 0; n < out.repeatedChannels.size(); ++n)
        m_dm.messages().show(u"Hint"_s, MessageIcon::Warning, m_dm.text(TextKey{"Message", "Msgrepeat"}));
    m_ui->Label17->setText(text);
}
