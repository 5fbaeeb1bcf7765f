/*
 * Paints one fixed-width status panel. Each setter stores its value and schedules a repaint.
 * paintEvent fills the background, draws the image for the current index at x=2 and the given top,
 * then draws a single elided line of text in the chosen colour and size.
 */
#include "StatusPanel.h"

#include "Images.h"

#include <QPainter>

StatusPanel::StatusPanel(int width, int textOffset, int top, QWidget* parent)
    : QWidget(parent), m_textOffset(textOffset), m_top(top)
{
    setFixedWidth(width);
    setMinimumHeight(24);
}

void StatusPanel::setImageIndex(int index)
{
    m_imageIndex = index;
    update();
}

void StatusPanel::setText(const QString& text)
{
    m_text = text;
    update();
}

void StatusPanel::setTextStyle(const QColor& color, int pointSize)
{
    m_color = color;
    m_pointSize = pointSize;
    update();
}

void StatusPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QPixmap image = Images::statusImage(m_imageIndex);
    // The text always starts 20 pixels plus the offset from the left, even when there is no image;
    // an offset of 8 puts it at x=28.
    const int imageWidth = 20;
    if (!image.isNull())
        painter.drawPixmap(2, m_top, image);
    // A point size of 0, the default, keeps the widget's own font.
    if (m_pointSize > 0) {
        QFont f = font();
        f.setPointSize(m_pointSize);
        painter.setFont(f);
    }
    // A default-constructed, invalid colour falls back to the palette's window text colour.
    painter.setPen(m_color.isValid() ? m_color : palette().windowText().color());
    const QRect textRect(imageWidth + m_textOffset, m_top, width() - imageWidth - m_textOffset,
                         height() - m_top);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(m_text, Qt::ElideRight, textRect.width()));
}
