/*
 * Declares TFmAbout, a dialog taking TDm that owns its generated form through unique_ptr.
 */
#pragma once

#include <QDialog>

#include <memory>

class TDm;
namespace Ui {
class TFmAbout;
}

class TFmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TFmAbout(TDm& dm, QWidget* parent = nullptr);
    ~TFmAbout() override;

private:
    std::unique_ptr<Ui::TFmAbout> m_ui;
};
