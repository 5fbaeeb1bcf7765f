/*
 * Issues a staff card. The holder comes from the staff grid or a typed name, and a radio button
 * picks the card kind, which enables the matching list, picker button, block times and validity
 * range. request gathers the form into a StaffCardRequest for StaffCard::issue, and the outcome
 * sets the result images and label. The holder lives in a function-local static, so it is shared
 * by every instance and the last holder's name fills Edit1 when the dialog next opens. The
 * Suspend/Duplicate pair drives the data module's replacement flow, and Suspend opens the
 * blacklist window for kinds that are not hotel-wide.
 */
#include "StaffCardDialog.h"

#include "ui_StaffCardDialog.h"

#include "Guarded.h"

#include "BlackListDialog.h"
#include "Images.h"
#include "Modal.h"
#include "PickerDialog.h"
#include "core/Clock.h"
#include "core/card/CardTransactions.h"
#include "core/db/TDm.h"
#include "core/ops/records/BlackList.h"

#include <QButtonGroup>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {
// Pairs each kind with the objectName of its radio button; radioOf finds the button by this name,
// so the names must match the form's widgets.
struct KindButton
{
    StaffKind kind;
    const char* name;
};
// RadioButton6, the check-out card, takes its text from key RadioButton21.
constexpr KindButton KindButtons[] = {
    {StaffKind::Master, "RadioButton4"},   {StaffKind::Emergency, "RadioButton12"},
    {StaffKind::CheckOut, "RadioButton6"}, {StaffKind::Building, "RadioButton3"},
    {StaffKind::Floor, "RadioButton1"},    {StaffKind::Group, "RadioButton2"},
    {StaffKind::Room, "RadioButton5"},
};

// Changes the point size and the WindowText colour on copies of the font and palette and sets them
// back; chooseKind uses this to show the chosen kind at 10 points in blue and the others at 8 in
// black.
void paintKindFont(QWidget* widget, const QColor& color, int size)
{
    QFont font = widget->font();
    font.setPointSize(size);
    widget->setFont(font);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}
} // namespace

// A single holder for the whole program that outlives each dialog; prepareForm shows its name, and
// picking, lookup and request all read or replace it.
StaffCardHolder& StaffCardDialog::holder()
{
    static StaffCardHolder current;
    return current;
}

StaffCardDialog::StaffCardDialog(TDm& dm, CardTransactions& cards, CardTypeNames names, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::StaffCardDialog>()), m_dm(dm), m_cards(cards),
      m_names(std::move(names))
{
    m_ui->setupUi(this);
    // Img_S and Img_F are shown one at a time: Img_S after a successful write and Img_F after a
    // failure.
    m_ui->Img_S->setPixmap(Images::statusImage(4));
    m_ui->Img_F->setPixmap(Images::statusImage(5));
    // CheckBox1 to CheckBox8 stay disabled until a kind is chosen; chooseKind then enables 1 to 7.
    for (int i = 1; i <= 8; ++i)
        findChild<QCheckBox*>(u"CheckBox%1"_s.arg(i))->setEnabled(false);
    for (int count = 1; count <= 30; ++count)
        m_ui->ComboBox1->addItem(QString::number(count));
    // The count list offers 1 to 30, but up to three characters can be typed, such as 999; request
    // passes the text as it stands.
    m_ui->ComboBox1->lineEdit()->setMaxLength(3);
    m_ui->ComboBox1->setCurrentIndex(0);
    const QTime defaults[] = {QTime(0, 0), QTime(12, 0), QTime(12, 0), QTime(23, 59)};
    // i % 4 gives both sets of four the same defaults: BlockTime1 to 4 and BlockTime5 to 8 each
    // get 00:00, 12:00, 12:00, 23:59.
    for (int i = 0; i < 8; ++i)
        findChild<QTimeEdit*>(u"BlockTime%1"_s.arg(i + 1))->setTime(defaults[i % 4]);

    connect(m_ui->DBGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { guarded(m_dm, [this, row] { pickHolderFromGrid(row); }); });
    connect(m_ui->Edit1, &QLineEdit::editingFinished, this,
            [this] { guarded(m_dm, [this] { lookUpTypedHolder(); }); });
    // Each lambda captures its own kind by value, so every button reports its own kind.
    for (const KindButton& button : KindButtons) {
        const StaffKind kind = button.kind;
        connect(radioOf(kind), &QRadioButton::clicked, this,
                [this, kind] { guarded(m_dm, [this, kind] { chooseKind(kind); }); });
    }
    connect(m_ui->SpeedButton1, &QToolButton::clicked, this,
            [this] { guarded(m_dm, [this] { openPicker(PickerMode::StaffRoom); }); });
    connect(m_ui->SpeedButton2, &QToolButton::clicked, this,
            [this] { guarded(m_dm, [this] { openPicker(PickerMode::StaffBuilding); }); });
    connect(m_ui->SpeedButton3, &QToolButton::clicked, this,
            [this] { guarded(m_dm, [this] { openPicker(PickerMode::StaffFloor); }); });
    connect(m_ui->SpeedButton4, &QToolButton::clicked, this,
            [this] { guarded(m_dm, [this] { openPicker(PickerMode::StaffGroup); }); });
    for (QListWidget* list : {m_ui->ListBox1, m_ui->ListBox2, m_ui->ListBox3})
        connect(list, &QListWidget::customContextMenuRequested, this,
                [this, list](const QPoint& at) { deleteEntry(list, at); });
    // Suspend and Duplicate are one exclusive pair.
    auto* mode = new QButtonGroup(this);
    mode->addButton(m_ui->SBSuspend);
    mode->addButton(m_ui->SBDuplicate);
    connect(m_ui->SBSuspend, &QPushButton::toggled, this, [this](bool down) {
        // Only the button going down acts; the other button's release also emits toggled and must
        // not run its handler.
        if (down)
            guarded(m_dm, [this] { chooseSuspend(); });
    });
    connect(m_ui->SBDuplicate, &QPushButton::toggled, this, [this](bool down) {
        if (down)
            chooseDuplicate();
    });
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, [this] { guarded(m_dm, [this] { issueCard(); }); });
    connect(m_ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

StaffCardDialog::~StaffCardDialog() = default;

void StaffCardDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Texts, permissions, dates and the staff grid are set up on the first show only.
    if (m_shown)
        return;
    m_shown = true;
    guarded(m_dm, [this] { prepareForm(); });
}

void StaffCardDialog::prepareForm()
{
    setWindowTitle(m_dm.text(TextKey{"Menu", "m3"}));
    m_ui->BitBtn1->setText(m_dm.text(TextKey{"bitbtn", "bitbtn1"}));
    m_ui->BitBtn2->setText(m_dm.text(TextKey{"bitbtn", "Close"}));
    m_ui->SBSuspend->setText(m_dm.text(TextKey{"bitbtn", "Suspend"}));
    m_ui->SBDuplicate->setText(m_dm.text(TextKey{"bitbtn", "Duplicate"}));
    m_ui->lb6->setText(m_dm.text(TextKey{"label", "lb6"}));
    m_ui->lb7->setText(m_dm.text(TextKey{"label", "lb7"}));
    m_ui->lb8->setText(m_dm.text(TextKey{"label", "lb8"}));
    m_ui->lb46->setText(m_dm.text(TextKey{"label", "lb46"}));
    m_ui->lbBuildings->setText(m_dm.text(TextKey{"label", "lb0"}));
    m_ui->lbFloors->setText(m_dm.text(TextKey{"label", "lb10"}));
    m_ui->lbGroups->setText(m_dm.text(TextKey{"RadioButton", "RadioButton2"}));
    m_ui->lbRoom->setText(m_dm.text(TextKey{"label", "lb1"}));
    m_ui->GroupBox3->setTitle(m_dm.text(TextKey{"label", "lb36"}));
    m_ui->GroupBox2->setTitle(m_dm.text(TextKey{"GroupBox", "GroupBox1"}));
    m_ui->ChkFS->setText(m_dm.text(TextKey{"label", "ChkFS"}));
    m_ui->ChkCK->setText(m_dm.text(TextKey{"label", "lbck"}));
    const std::pair<QCheckBox*, TextKey> boxes[] = {
        {m_ui->CheckBox1, TextKey{"CheckBox", "CheckBox1"}},
        {m_ui->CheckBox2, TextKey{"CheckBox", "CheckBox2"}},
        {m_ui->CheckBox3, TextKey{"CheckBox", "CheckBox3"}},
        {m_ui->CheckBox4, TextKey{"CheckBox", "CheckBox4"}},
        {m_ui->CheckBox5, TextKey{"CheckBox", "CheckBox5"}},
        {m_ui->CheckBox6, TextKey{"CheckBox", "CheckBox6"}},
        {m_ui->CheckBox7, TextKey{"CheckBox", "CheckBox7"}},
        {m_ui->CheckBox8, TextKey{"CheckBox", "CheckBox8"}},
        {m_ui->CheckBox16, TextKey{"CheckBox", "CheckBox16"}},
        {m_ui->CheckBox17, TextKey{"CheckBox", "CheckBox17"}},
        {m_ui->CheckBox18, TextKey{"CheckBox", "CheckBox18"}},
    };
    for (const auto& [box, key] : boxes)
        box->setText(m_dm.text(key));
    m_ui->RadioButton1->setText(m_dm.text(TextKey{"RadioButton", "RadioButton1"}));
    m_ui->RadioButton2->setText(m_dm.text(TextKey{"RadioButton", "RadioButton2"}));
    m_ui->RadioButton3->setText(m_dm.text(TextKey{"RadioButton", "RadioButton3"}));
    m_ui->RadioButton4->setText(m_dm.text(TextKey{"RadioButton", "RadioButton4"}));
    m_ui->RadioButton5->setText(m_dm.text(TextKey{"RadioButton", "RadioButton5"}));
    m_ui->RadioButton6->setText(m_dm.text(TextKey{"RadioButton", "RadioButton21"}));
    m_ui->RadioButton12->setText(m_dm.text(TextKey{"RadioButton", "RadioButton12"}));

    // Permission F8 decides whether ChkFS is visible at all, and F14 sets its starting state.
    m_ui->ChkFS->setVisible(m_dm.Get_permissionFS(u"F8"_s));
    m_ui->ChkFS->setChecked(m_dm.Get_permissionFS(u"F14"_s));
    const QDateTime now = m_dm.clock().now();
    m_ui->BgOpentimes->setDateTime(now);
    // Until a kind sets its own range, the card is valid from now for 31 days.
    m_ui->EdOpentimes->setDateTime(now.addDays(31));
    // Stays at the any-card name until chooseKind sets the chosen kind's name.
    m_dm.replacement().currentCardTypeName = kAnyStaffCard;
    // Suspend starts off: request reports suspend only while both CheckBox9 and SBSuspend are
    // checked.
    m_ui->CheckBox9->setChecked(false);
    m_ui->Edit1->setText(holder().name);
    loadStaff();
}

void StaffCardDialog::loadStaff()
{
    QSqlQuery query = m_dm.db().exec(u"SELECT staff_ID,staff_name FROM staff ORDER BY staff_name"_s);
    QTableWidget* grid = m_ui->DBGrid1;
    // Clearing the rows first keeps a reload from adding the staff a second time.
    grid->setRowCount(0);
    grid->setHorizontalHeaderLabels(
        {m_dm.text(TextKey{"label", "lb12"}), m_dm.text(TextKey{"label", "lb6"})});
    while (query.next()) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        grid->setItem(row, 0, new QTableWidgetItem(query.value(0).toString()));
        grid->setItem(row, 1, new QTableWidgetItem(query.value(1).toString()));
    }
}

void StaffCardDialog::pickHolderFromGrid(int row)
{
    const QTableWidgetItem* id = m_ui->DBGrid1->item(row, 0);
    const QTableWidgetItem* name = m_ui->DBGrid1->item(row, 1);
    // A row with a missing cell changes neither the holder nor Edit1.
    if (!id || !name)
        return;
    // Storing the ID together with the name lets lookUpTypedHolder keep this exact row even if
    // another staff member has the same name.
    holder() = {id->text(), name->text()};
    m_ui->Edit1->setText(name->text());
}

void StaffCardDialog::lookUpTypedHolder()
{
    // A name picked from the grid keeps the row's ID even when two rows share the name.
    if (m_ui->Edit1->text().trimmed() == holder().name && !holder().id.isEmpty())
        return;
    // Example: the holder is "Ann" with an ID and Edit1 holds "Ann ", so the trimmed text matches
    // and the holder is kept; if Edit1 holds "Bob", the holder is replaced by the lookup of that
    // text.
    holder() = StaffCardHolder::lookUp(m_dm, m_ui->Edit1->text());
}

QRadioButton* StaffCardDialog::radioOf(StaffKind kind) const
{
    // A linear search of the seven entries; a kind that is not listed gives nullptr.
    for (const KindButton& button : KindButtons) {
        if (button.kind == kind)
            return findChild<QRadioButton*>(QString::fromLatin1(button.name));
    }
    return nullptr;
}

void StaffCardDialog::chooseKind(StaffKind kind)
{
    for (QRadioButton* radio : {m_ui->RadioButton1, m_ui->RadioButton2, m_ui->RadioButton3,
                                m_ui->RadioButton4, m_ui->RadioButton5, m_ui->RadioButton12})
        paintKindFont(radio, Qt::black, 8);
    QRadioButton* chosen = radioOf(kind);
    paintKindFont(chosen, Qt::blue, 10);
    chosen->setChecked(true);
    // VIP boxes 1 to 7 are enabled for every kind; CheckBox8 stays disabled.
    for (int i = 1; i <= 7; ++i)
        findChild<QCheckBox*>(u"CheckBox%1"_s.arg(i))->setEnabled(true);
    m_ui->CheckBox8->setEnabled(false);
    // Reset for every kind; a Master card then checks and locks both boxes below.
    for (QCheckBox* box : {m_ui->CheckBox17, m_ui->CheckBox18}) {
        box->setChecked(false);
        box->setEnabled(true);
    }
    m_kind = kind;
    // The replacement flow's card type name follows the chosen kind.
    m_dm.replacement().currentCardTypeName = staffKindName(kind, m_names);

    const bool building = kind == StaffKind::Building;
    const bool floor = kind == StaffKind::Floor;
    const bool group = kind == StaffKind::Group;
    const bool room = kind == StaffKind::Room;
    m_ui->ListBox1->setEnabled(building);
    m_ui->SpeedButton2->setEnabled(building);
    m_ui->ListBox2->setEnabled(floor);
    m_ui->SpeedButton3->setEnabled(floor);
    m_ui->ListBox3->setEnabled(group);
    m_ui->SpeedButton4->setEnabled(group);
    for (int i = 1; i <= 8; ++i)
        findChild<QTimeEdit*>(u"BlockTime%1"_s.arg(i))->setEnabled(i <= 4 ? floor : group);
    m_ui->Edit2->setEnabled(room);
    m_ui->ComboBox1->setEnabled(room);
    m_ui->SpeedButton1->setEnabled(room);
    m_ui->BgOpentimes->setEnabled(!isHotelwide(kind));
    m_ui->EdOpentimes->setEnabled(!isHotelwide(kind));

    const QDateTime now = m_dm.clock().now();
    // Only Building and Room reset the range from now, for 365 and 31 days respectively; the other
    // kinds keep the range already shown.
    if (building || room) {
        m_ui->BgOpentimes->setDateTime(now);
        m_ui->EdOpentimes->setDateTime(now.addDays(building ? 365 : 31));
    }
    if (kind == StaffKind::Master) {
        for (QCheckBox* box : {m_ui->CheckBox17, m_ui->CheckBox18}) {
            box->setChecked(true);
            box->setEnabled(false);
        }
        m_ui->ChkFS->setEnabled(true);
    } else {
        m_ui->ChkFS->setChecked(false);
        m_ui->ChkFS->setEnabled(false);
    }
    // Leaving the lists as they were for a hotel-wide kind, and emptying them for any other kind,
    // means a newly chosen kind starts with empty lists.
    if (!isHotelwide(kind)) {
        m_ui->ListBox1->clear();
        m_ui->ListBox2->clear();
        m_ui->ListBox3->clear();
    }
}

QListWidget* StaffCardDialog::listOf(List list) const
{
    // Groups, and any value the switch does not name, fall through to ListBox3.
    switch (list) {
    case List::Buildings:
        return m_ui->ListBox1;
    case List::Floors:
        return m_ui->ListBox2;
    case List::Groups:
        break;
    }
    return m_ui->ListBox3;
}

QStringList StaffCardDialog::entries(List list) const
{
    QStringList texts;
    const QListWidget* box = listOf(list);
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->item(i)->text());
    return texts;
}

void StaffCardDialog::setEntries(List list, const QStringList& entries)
{
    // Replaces the whole list instead of appending to it.
    QListWidget* box = listOf(list);
    box->clear();
    box->addItems(entries);
}

void StaffCardDialog::setRoom(const QString& room)
{
    m_ui->Edit2->setText(room);
}

void StaffCardDialog::setCurrentBuildingName(const QString& building)
{
    m_currentBuilding = building;
}

void StaffCardDialog::openPicker(PickerMode mode)
{
    PickerDialog::pick(m_dm, mode, *this, this);
}

void StaffCardDialog::deleteEntry(QListWidget* list, const QPoint& at)
{
    QMenu menu(this);
    QAction* remove = menu.addAction(m_dm.text(TextKey{"bitbtn", "bitbtn9"}));
    // The action works on the list's current item, not on the item under the click point, and is
    // disabled when there is no current item.
    remove->setEnabled(list->currentItem() != nullptr);
    if (menu.exec(list->viewport()->mapToGlobal(at)) == remove)
        delete list->takeItem(list->currentRow());
}

void StaffCardDialog::chooseSuspend()
{
    m_ui->CheckBox9->setChecked(true);
    // Records this window as the caller of the blacklist flow before that window opens.
    m_dm.replacement().blacklistCaller = ReplacementFlow::Caller::StaffCardWindow;
    // A hotel-wide card's loss counter is raised when the card is written.
    if (isHotelwide(m_kind))
        return;
    BlackListDialog window(m_dm, m_names, this);
    // Closing the blacklist window without a pick checks SBDuplicate, whose toggled handler runs
    // chooseDuplicate; CheckBox9 ends up unchecked either way.
    window.onNoPick = [this] {
        m_ui->SBDuplicate->setChecked(true);
        m_ui->CheckBox9->setChecked(false);
    };
    Modal::exec(window);
}

void StaffCardDialog::chooseDuplicate()
{
    m_ui->CheckBox9->setChecked(false);
    m_dm.replacement().settle();
}

StaffCardRequest StaffCardDialog::request()
{
    // Repeats lookUpTypedHolder's test so that a typed name that no longer matches, or a holder
    // without an ID, is looked up before issuing.
    if (m_ui->Edit1->text().trimmed() != holder().name || holder().id.isEmpty())
        lookUpTypedHolder();
    StaffCardRequest r;
    r.kind = m_kind;
    r.holder = holder();
    r.buildings = entries(List::Buildings);
    r.floors = entries(List::Floors);
    r.groups = entries(List::Groups);
    r.currentBuilding = m_currentBuilding;
    r.room = m_ui->Edit2->text();
    r.count = m_ui->ComboBox1->currentText();
    r.start = m_ui->BgOpentimes->dateTime();
    r.end = m_ui->EdOpentimes->dateTime();
    // Index i reads BlockTime(i+1) and CheckBox(i+1), so the eight VIP flags are CheckBox1 to
    // CheckBox8.
    for (int i = 0; i < 8; ++i) {
        r.blockTimes[static_cast<std::size_t>(i)] =
            findChild<QTimeEdit*>(u"BlockTime%1"_s.arg(i + 1))->time();
        r.vip[static_cast<std::size_t>(i)] = findChild<QCheckBox*>(u"CheckBox%1"_s.arg(i + 1))->isChecked();
    }
    r.options = {m_ui->CheckBox16->isChecked(), m_ui->CheckBox17->isChecked(), m_ui->CheckBox18->isChecked()};
    r.ChkFS = m_ui->ChkFS->isChecked();
    // A hidden ChkCK counts as unchecked whatever its checked state is.
    r.ChkCK = !m_ui->ChkCK->isHidden() && m_ui->ChkCK->isChecked();
    r.suspend = m_ui->CheckBox9->isChecked() && m_ui->SBSuspend->isChecked();
    r.operatorName = m_dm.session().CurrentStaffName;
    // The operator lays the card at the desk: a card in force is written over, and its rows go.
    r.replaceKeyInForce = true;
    return r;
}

void StaffCardDialog::issueCard()
{
    m_cards.setResultBoxFlag(true);
    const StaffCardOutcome out = StaffCard(m_dm, m_cards, m_names).issue(request());
    // When issue gives no result, only a message box is shown; the result images and label keep
    // their previous state.
    if (!out.issueResult) {
        m_dm.messages().show(out.caption, out.icon, out.text(m_dm));
        return;
    }
    if (out.status == StaffCardOutcome::Status::DatabaseFailed) {
        // Written but not recorded: the register would not know the card, so it shows as a failure.
        m_ui->Img_S->setVisible(false);
        m_ui->Img_F->setVisible(true);
        m_ui->Label1->setText(out.text(m_dm));
        m_dm.messages().show(out.caption, out.icon, out.text(m_dm));
        return;
    }
    showResult(m_cards.ShowCardResult(out.result, TextKey{"Message", "Msg6"}, TextKey{"Message", "Msg5"}));
    // A failed write leaves the lost card waiting for its replacement; a written one ends the suspend.
    if (out.ok())
        m_ui->SBDuplicate->setChecked(true);
}

void StaffCardDialog::showResult(const CardResultView& view)
{
    // The text is looked up once and used both for the label and for the optional message box.
    const QString text = m_dm.text(view.message);
    m_ui->Img_S->setVisible(view.succeeded);
    m_ui->Img_F->setVisible(!view.succeeded);
    m_ui->Label1->setText(text);
    if (view.messageBox)
        m_dm.messages().show(u"Hint"_s, MessageIcon::Information, text);
}
