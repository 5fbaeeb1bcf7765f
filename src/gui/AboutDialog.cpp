/*
 * Builds the about box once, in the constructor, from texts of the current language and the
 * configured version. Nothing in it changes afterwards, and OK only accepts the dialog.
 */
#include "AboutDialog.h"

#include "ui_AboutDialog.h"

#include "Images.h"
#include "core/db/TDm.h"
#include "core/settings/ConfigKeys.h"

using namespace Qt::StringLiterals;

AboutDialog::AboutDialog(TDm& dm, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::AboutDialog>())
{
    m_ui->setupUi(this);
    setWindowTitle(dm.text(TextKey{"Menu", "m9"}));
    m_ui->Image1->setPixmap(Images::logo(m_ui->Image1->minimumSize()));
    m_ui->LbComment->setText(dm.text(TextKey{"System", "comment"}));
    m_ui->LbCompany->setText(dm.text(TextKey{"System", "Company"}));
    const QString site = dm.text(TextKey{"System", "WebSite"});
    const QString href = site.contains(u"://"_s) ? site : u"https://"_s + site;
    m_ui->LbWebSite->setText(u"<a href=\"%1\">%2</a>"_s.arg(href.toHtmlEscaped(), site.toHtmlEscaped()));
    // Texts are trimmed when read, so the separator is added here.
    m_ui->LbVersion->setText(dm.text(TextKey{"label", "lb26"}) + u": "_s + dm.config(ConfigKeys::Ver));
    // Contacts are a list entry, read from the language store itself rather than through text(),
    // so none of text()'s fallbacks reach it. It is shown one entry per line.
    m_ui->ContactList->setPlainText(
        dm.stores().LanguageStore()->list(TextKey{"List", "ContactList"}).join(u'\n'));
    m_ui->BtnOK->setText(dm.text(TextKey{"bitbtn", "OK"}));
    connect(m_ui->BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

AboutDialog::~AboutDialog() = default;
