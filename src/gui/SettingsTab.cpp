/*
 * Edits four hotel settings kept in the data module's stores, one line edit each; the field at
 * index i of m_fields holds the setting at index i of HotelSettings::keys(). Every change of a
 * field's text is written through store, and leaving the field checks the value with
 * settingRefusal, warning and putting back the stored value when it is refused. load fills the
 * fields with their signals blocked, so loading writes nothing. The database button picks a file
 * and puts its absolute path in Edit19, which is then written as typing would be.
 */
#include "SettingsTab.h"

#include "ui_SettingsTab.h"

#include "Guarded.h"
#include "Modal.h"
#include "core/Messages.h"
#include "core/db/TDm.h"
#include "core/ops/hotel/HotelSettings.h"

#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

SettingsTab::SettingsTab(TDm& dm, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::SettingsTab>()), m_dm(dm)
{
    m_ui->setupUi(this);
    // The order here must match HotelSettings::keys(): load, store and refuseLeftValue each pair a
    // field with the key at the same index.
    m_fields = {m_ui->Edit16, m_ui->Edit17, m_ui->Edit18, m_ui->Edit19};
    for (QLineEdit* field : std::as_const(m_fields)) {
        connect(field, &QLineEdit::textChanged, this, [this, field] { store(field); });
        // editingFinished comes on Return or when focus leaves, so the refusal is checked once per
        // edit, not at every keystroke.
        connect(field, &QLineEdit::editingFinished, this, [this, field] { refuseLeftValue(field); });
    }
    connect(m_ui->SpeedButton5, &QToolButton::clicked, this, &SettingsTab::chooseDatabase);
    applyTexts();
    load();
}

SettingsTab::~SettingsTab() = default;

void SettingsTab::applyTexts()
{
    m_ui->lb13->setText(m_dm.text(TextKey{"label", "lb13"}));
    m_ui->lb14->setText(m_dm.text(TextKey{"label", "lb14"}));
    m_ui->lb5->setText(m_dm.text(TextKey{"label", "lb5"}));
    m_ui->lb16->setText(m_dm.text(TextKey{"label", "lb16"}));
}

void SettingsTab::load()
{
    const QStringList& keys = HotelSettings::keys();
    for (int i = 0; i < m_fields.size(); ++i) {
        // Filling the fields writes nothing: the values are the file's own.
        const QSignalBlocker quiet(m_fields.at(i));
        // keys.at(i) needs keys() to hold an entry for each of the four fields.
        m_fields.at(i)->setText(HotelSettings::shownSetting(m_dm.stores(), keys.at(i)));
    }
}

void SettingsTab::store(QLineEdit* field)
{
    guarded(m_dm, [this, field] {
        HotelSettings::setSetting(m_dm.stores(), HotelSettings::keys().at(m_fields.indexOf(field)),
                                  field->text());
    });
}

void SettingsTab::refuseLeftValue(QLineEdit* field)
{
    guarded(m_dm, [this, field] {
        // A value being typed passes through refused ones ("d", "dd.", ...); only the one the operator
        // leaves the field with is told.
        const QString& key = HotelSettings::keys().at(m_fields.indexOf(field));
        const std::optional<TextKey> refusal = HotelSettings::settingRefusal(key, field->text());
        if (!refusal)
            return;
        m_dm.messages().show(u"Hint"_s, MessageIcon::Warning, m_dm.text(*refusal));
        // Blocked so that putting back the stored value does not run store and write it again.
        const QSignalBlocker quiet(field);
        field->setText(HotelSettings::shownSetting(m_dm.stores(), key));
    });
}

void SettingsTab::chooseDatabase()
{
    guarded(m_dm, [this] {
        // A server address has no folder; the dialog then starts in the installation's database folder.
        const QString typed = m_ui->Edit19->text().trimmed();
        // A typed file path is resolved through databaseLocation; an empty field or a server URL
        // falls back to the default database path.
        const QString current = typed.isEmpty() || Database::isPostgresUrl(typed)
                                    ? m_dm.installation().defaultDatabasePath()
                                    : m_dm.installation().databaseLocation(typed);
        const QString folder = QFileInfo(current).absolutePath();
        QFileDialog dialog(this, m_ui->lb16->text(), folder, u"*.db"_s);
        dialog.setObjectName(u"DatabaseDialog"_s);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.selectFile(u"dabase.db"_s);
        // Cancelling, or a dialog that returns no file, leaves Edit19 and the stored path as they
        // are.
        if (Modal::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        // Not blocked: textChanged runs store, so the chosen path is written at once.
        m_ui->Edit19->setText(QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath());
    });
}
