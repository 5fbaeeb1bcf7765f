#pragma once

#include "core/ops/CardTypeNames.h"

#include <QMainWindow>

#include <memory>

class StatusPanel;
class TDm;
namespace Ui {
class TFmMain;
}

// The program's frame after login: the menu, the logo and guest pages and the status bar.
class TFmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFmMain(TDm& dm, QWidget* parent = nullptr);
    ~TFmMain() override;

    // Applies every text of the window and the controls that depend on the operator's permissions.
    void Set_MainForm_Caption();

    int currentPage() const;
    const CardTypeNames& cardTypeNames() const { return m_cardTypes; }
    StatusPanel* encoderPanel() const { return m_encoderPanel; }
    StatusPanel* writePanel() const { return m_writePanel; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildStatusBar();
    void connectMenu();
    void showPage(int page);
    void m2Click();
    void m8Click();
    void m9Click();

    std::unique_ptr<Ui::TFmMain> m_ui;
    TDm& m_dm;
    CardTypeNames m_cardTypes;
    StatusPanel* m_blankPanel = nullptr;
    StatusPanel* m_encoderPanel = nullptr;
    StatusPanel* m_writePanel = nullptr;
    bool m_shown = false;
    bool m_closeWithoutAsking = false;
};
