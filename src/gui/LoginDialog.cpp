/*
 * Runs the login window, where the operator types a name and password and can pick the language
 * for the whole program. logIn passes the two fields to attemptLogin and accepts the dialog on
 * success. After a refusal or a login that came too soon, holdOff disables OK for the wait that
 * attemptLogin returned, and a single-shot timer enables it again. Picking a language switches the
 * stores, applies the texts again and, only when the login was opened from the main window, runs
 * the caller's callback so the main window follows.
 */
#include "LoginDialog.h"

#include "ui_LoginDialog.h"

#include "Guarded.h"
#include "Images.h"
#include "QtTranslation.h"
#include "core/Messages.h"
#include "core/db/TDm.h"
#include "core/ops/operators/Login.h"
#include "core/settings/ConfigKeys.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

using namespace Qt::StringLiterals;

LoginDialog::LoginDialog(TDm& dm, std::function<void()> onLanguageSwitched, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::LoginDialog>()), m_dm(dm),
      m_onLanguageSwitched(std::move(onLanguageSwitched))
{
    m_ui->setupUi(this);
    // MainWindow::switchOperator creates this dialog on the stack, so closing the dialog must not
    // delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    const QString about = m_dm.installation().aboutImage();
    // The about picture is used only if its file exists and loads; otherwise a logo is drawn at
    // the label's minimum size.
    const QPixmap picture = QFileInfo::exists(about) ? QPixmap(about) : QPixmap();
    m_ui->Image1->setPixmap(picture.isNull() ? Images::logo(m_ui->Image1->minimumSize()) : picture);

    m_ui->ComboLanguage->addItems(m_dm.stores().ConfigStore()->GetXmlList({}, ConfigKeys::LangList));
    // findText gives -1 when the session's language is not in the list, which leaves no language
    // selected.
    m_ui->ComboLanguage->setCurrentIndex(m_ui->ComboLanguage->findText(m_dm.session().languageName));

    // The filter gives the Enter key its own behaviour: in the operator field it moves to the
    // password, and in the password field it logs in.
    m_ui->EditOperator->installEventFilter(this);
    m_ui->EditPassword->installEventFilter(this);
    connect(m_ui->BtnOK, &QPushButton::clicked, this, &LoginDialog::logIn);
    // Both Close and the window frame reject the dialog; only this flag tells the caller that
    // Close was pressed.
    connect(m_ui->BtnClose, &QPushButton::clicked, this, [this] {
        m_closeRequested = true;
        reject();
    });
    connect(m_ui->ComboLanguage, &QComboBox::activated, this, &LoginDialog::languagePicked);
    m_waitTimer = new QTimer(this);
    m_waitTimer->setObjectName(u"loginWaitTimer"_s);
    m_waitTimer->setSingleShot(true);
    connect(m_waitTimer, &QTimer::timeout, this, [this] { m_ui->BtnOK->setEnabled(true); });
    applyTexts();
    m_ui->EditOperator->setFocus();
}

LoginDialog::~LoginDialog() = default;

void LoginDialog::applyTexts()
{
    setWindowTitle(m_dm.text(TextKey{"Menu", "m12"}));
    m_ui->BtnOK->setText(m_dm.text(TextKey{"bitbtn", "OK"}));
    m_ui->BtnClose->setText(m_dm.text(TextKey{"bitbtn", "Close"}));
    m_ui->lb20->setText(m_dm.text(TextKey{"label", "lb20"}));
    m_ui->lbPassword->setText(m_dm.text(TextKey{"label", "Password"}));
    m_ui->lbLanguage->setText(m_dm.text(TextKey{"label", "Language"}));
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_ui->EditOperator)
                m_ui->EditPassword->setFocus();
            else
                logIn();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::logIn()
{
    // eventFilter calls logIn directly, so Enter during a hold-off would bypass the disabled
    // button without this check.
    if (!m_ui->BtnOK->isEnabled())
        return;
    // A database that fails is not the operator's mistake: the guard shows its own message, and
    // nothing else happens.
    guarded(m_dm, [this] {
        const LoginAttempt attempt =
            attemptLogin(m_dm, m_ui->EditOperator->text(), m_ui->EditPassword->text());
        // LoggedIn returns before holdOff. TooSoon and Refused both fall through to it, and a
        // waitSeconds of 0 or less leaves OK enabled.
        switch (attempt.result) {
        case LoginAttempt::Result::LoggedIn:
            accept();
            return;
        case LoginAttempt::Result::TooSoon:
            m_dm.messages().show(u"Hint"_s, MessageIcon::Warning,
                                 m_dm.text(TextKey{"Message", "MsgLoginWait"}).arg(attempt.waitSeconds));
            break;
        case LoginAttempt::Result::Refused:
            m_dm.messages().show(u"Hint"_s, MessageIcon::Error, m_dm.text(TextKey{"Message", "Msg33"}));
            break;
        }
        holdOff(attempt.waitSeconds);
        m_ui->EditOperator->setFocus();
    });
}

void LoginDialog::holdOff(int seconds)
{
    if (seconds <= 0)
        return;
    m_ui->BtnOK->setEnabled(false);
    // For example, a wait of 30 seconds starts a 30000 ms single shot, and its timeout enables OK
    // again.
    m_waitTimer->start(seconds * 1000);
}

void LoginDialog::languagePicked(int index)
{
    const QString name = m_ui->ComboLanguage->itemText(index);
    // An empty item, or a switch the stores refuse, leaves the session and the texts unchanged.
    if (name.isEmpty() || !m_dm.stores().SwitchLanguage(name))
        return;
    m_dm.session().languageName = name;
    QtTranslation::follow(m_dm);
    applyTexts();
    // Only switchOperator sets LoginFromMainWindow, so at program start no callback runs.
    if (m_dm.session().LoginFromMainWindow && m_onLanguageSwitched)
        m_onLanguageSwitched();
}
