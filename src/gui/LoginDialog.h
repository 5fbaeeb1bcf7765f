#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QTimer;
class TDm;
namespace Ui {
class LoginDialog;
}

// The login dialog: operator, password and the language of the whole program.
// The form TFmLogin (its objectName).
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    // onLanguageSwitched runs after another language was picked while the main window exists.
    LoginDialog(TDm& dm, std::function<void()> onLanguageSwitched, QWidget* parent = nullptr);
    ~LoginDialog() override;

    // True when the operator pressed Close, which ends the program; closing the frame does not.
    bool closeRequested() const { return m_closeRequested; }

private:
    void applyTexts();
    void logIn();
    // Keeps OK disabled for the operator's wait after wrong passwords, without blocking the window.
    void holdOff(int seconds);
    void languagePicked(int index);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::unique_ptr<Ui::LoginDialog> m_ui;
    TDm& m_dm;
    std::function<void()> m_onLanguageSwitched;
    bool m_closeRequested = false;
    QTimer* m_waitTimer = nullptr;
};
