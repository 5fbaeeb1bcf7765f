#pragma once

#include "core/ops/records/BlackList.h"

#include <QDialog>

#include <functional>
#include <memory>

class TDm;
struct CardTypeNames;
namespace Ui {
class BlackListDialog;
}

// Where the operator picks the lost card that a replacement card will name. The caller sets the
// replacement flow's current card-type name first: the guest type lists guest cards (narrowed by room
// and building), "Staff" or a staff kind lists staff cards. A double-click on a card sets the
// replacement flag "01" and the lost card number and closes the window.
// The form TFmBlackList (its objectName).
class BlackListDialog : public QDialog
{
    Q_OBJECT

public:
    BlackListDialog(TDm& dm, const CardTypeNames& names, QWidget* parent = nullptr);
    ~BlackListDialog() override;

    // The room (or room list) and the building of the guest page; the staff window leaves them empty.
    QString strChange;
    QString strChange1;
    // Called when the window closes without a pick, so that the caller goes back to duplicate mode.
    std::function<void()> onNoPick;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listCards();
    void searchByRoom(const QString& typed);
    void searchByHolder(const QString& typed);
    void pickCard();
    BlackListScope scope() const;
    void showRows(const std::function<QList<BlackListRow>()>& query);

    std::unique_ptr<Ui::BlackListDialog> m_ui;
    TDm& m_dm;
    QString m_guestTypeName;
    bool m_picked = false;
};
