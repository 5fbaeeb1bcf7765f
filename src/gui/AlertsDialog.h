#pragma once

#include "core/ops/records/OpeningAlerts.h"
#include "core/settings/CardTypeNames.h"

#include <QDialog>
#include <QWidget>

#include <array>
#include <memory>

class TDm;
namespace Ui {
class AlertsDialog;
}

// Openings per hour of day as 24 bars, drawn with QPainter; empty until given counts.
class HourChart : public QWidget
{
    Q_OBJECT

public:
    explicit HourChart(QWidget* parent = nullptr);
    void setCounts(const std::array<int, 24>& counts, const QString& caption);
    const std::array<int, 24>& counts() const { return m_counts; }
    const QString& caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<int, 24> m_counts{};
    QString m_caption;
};

// The alerts window, opened from the opening-records window: the alerts of a date range by kind,
// their counts per day, and a chart of openings per hour of day for the lock or the card of the
// selected alert. Print and export are on only while alerts are listed.
// The form TFmAlerts (its objectName).
class AlertsDialog : public QDialog
{
    Q_OBJECT

public:
    AlertsDialog(TDm& dm, const CardTypeNames& names, QWidget* parent = nullptr);
    ~AlertsDialog() override;

    // Lists the alerts of the range and kind chosen, their counts per day, and the chart of the first
    // alert's lock or card.
    void showAlerts();
    // The chart of the selected alert's lock (or card, with the card choice ticked).
    void showChart();
    void printAlerts();
    void exportAlerts();

    const QList<OpeningAlert>& alerts() const { return m_alerts; }
    HourChart* chart() const { return m_chart; }

private:
    void setReportsEnabled(bool enabled);

    std::unique_ptr<Ui::AlertsDialog> m_ui;
    TDm& m_dm;
    CardTypeNames m_names;
    HourChart* m_chart = nullptr;
    QList<OpeningAlert> m_alerts;
    QDate m_first;
    QDate m_last;
};
