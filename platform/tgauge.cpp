#include "platform/tgauge.h"

#include <algorithm>

#include <QApplication>
#include <QPainter>
#include <QStyle>

TGauge::TGauge(const char* title, int id, int x, int y, int width, int height, bool horizontal, int margin)
    : id_(id), width_(width), height_(height), margin_(margin) {
    static_cast<void>(title);  // the job meter shows no text
    static_cast<void>(horizontal);
    if (height_ <= 0) height_ = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    move(x, y);
    setFixedSize(width_, height_);
}

void TGauge::SetRange(int minValue, int maxValue) {
    min_ = minValue;
    max_ = std::max(minValue, maxValue);
    value_ = std::clamp(value_, min_, max_);
    update();
}

void TGauge::SetValue(int value) {
    value = std::clamp(value, min_, max_);
    if (value == value_) return;
    value_ = value;
    update();
}

QSize TGauge::sizeHint() const { return QSize(width_, height_); }

void TGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    // Sunken frame, then the bar inside a margin of one border width.
    QRect frame = rect();
    p.fillRect(frame, pal.color(QPalette::Button));
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(frame.topLeft(), frame.topRight());
    p.drawLine(frame.topLeft(), frame.bottomLeft());
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(frame.bottomLeft(), frame.bottomRight());
    p.drawLine(frame.topRight(), frame.bottomRight());
    QRect inner = frame.adjusted(1 + margin_, 1 + margin_, -1 - margin_, -1 - margin_);
    if (max_ > min_ && value_ > min_ && inner.width() > 0) {
        int w = static_cast<int>(static_cast<long long>(inner.width()) * (value_ - min_) / (max_ - min_));
        p.fillRect(QRect(inner.left(), inner.top(), w, inner.height()), pal.color(QPalette::Highlight));
    }
}
