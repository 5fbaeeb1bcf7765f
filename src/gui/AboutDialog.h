#pragma once

#include <QDialog>

#include <memory>

class TDm;
namespace Ui {
class AboutDialog;
}

// The about box: the program, its version, the company and how to reach it.
// The form TFmAbout (its objectName).
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(TDm& dm, QWidget* parent = nullptr);
    ~AboutDialog() override;

private:
    std::unique_ptr<Ui::AboutDialog> m_ui;
};
