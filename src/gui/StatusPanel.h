#pragma once

#include <QWidget>

// One panel of the main window's status bar: a picture from the status image list and a text, drawn
// by the panel itself so that the picture and the text keep their places whatever the style.
class StatusPanel : public QWidget
{
    Q_OBJECT

public:
    StatusPanel(int width, int textOffset, int top, QWidget* parent = nullptr);

    void setImageIndex(int index);
    int imageIndex() const { return m_imageIndex; }
    void setText(const QString& text);
    const QString& text() const { return m_text; }
    void setTextStyle(const QColor& color, int pointSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_textOffset;
    int m_top;
    int m_imageIndex = 0;
    QString m_text;
    QColor m_color;
    int m_pointSize = 0;
};
