/*
 * Paints a step picture instead of loading a bitmap: the constructor turns the picture's name into
 * a step number with StepOf, and each paint fills a blue-to-teal vertical gradient, writes that
 * number in bold in the upper part and draws an emblem chosen by the step in the lower part. The
 * emblem functions draw outlines only, with whatever pen the painter holds, and size everything
 * from their square box. Step 0 draws no number and shows the phone.
 */
#include "wizard/base/StepPicture.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

// The emblems, drawn into a square box.
void DrawPhone(QPainter& painter, const QRectF& box)
{
    // The body is 56% of the box wide, centred, and takes the box's full height.
    const QRectF body(box.center().x() - box.width() * 0.28, box.top(), box.width() * 0.56,
                      box.height());
    painter.drawRoundedRect(body, box.width() * 0.08, box.width() * 0.08);
    // The screen is inset 12% on three sides and 30% at the bottom, leaving room for the round
    // button.
    const QRectF screen = body.adjusted(body.width() * 0.12, body.height() * 0.12,
                                        -body.width() * 0.12, -body.height() * 0.3);
    painter.drawRect(screen);
    const double radius = body.width() * 0.08;
    painter.drawEllipse(QPointF(body.center().x(), body.bottom() - body.height() * 0.15), radius,
                        radius);
}

void DrawKey(QPainter& painter, const QRectF& box)
{
    const double ring = box.width() * 0.22;
    // Placed so that the ring's left edge lies 5% of the width inside the box.
    const QPointF ringCentre(box.left() + ring + box.width() * 0.05, box.center().y());
    painter.drawEllipse(ringCentre, ring, ring);
    const double shaftY = ringCentre.y();
    const double shaftStart = ringCentre.x() + ring;
    const double shaftEnd = box.right();
    painter.drawLine(QPointF(shaftStart, shaftY), QPointF(shaftEnd, shaftY));
    const double tooth = box.height() * 0.14;
    painter.drawLine(QPointF(shaftEnd, shaftY), QPointF(shaftEnd, shaftY + tooth));
    // The second tooth hangs 16% of the width before the shaft's end and is 80% as long as the
    // first.
    const double second = shaftEnd - box.width() * 0.16;
    painter.drawLine(QPointF(second, shaftY), QPointF(second, shaftY + tooth * 0.8));
}

void DrawPerson(QPainter& painter, const QRectF& box)
{
    const double head = box.width() * 0.2;
    painter.drawEllipse(QPointF(box.center().x(), box.top() + head), head, head);
    QPainterPath shoulders;
    // The torso's middle lies near the box's bottom, so arcTo draws a line up from the bottom-left
    // corner to the arc's start, then the ellipse's upper half as the shoulders.
    const QRectF torso(box.left() + box.width() * 0.12, box.top() + head * 2.4, box.width() * 0.76,
                       box.height() * 0.9);
    shoulders.moveTo(torso.left(), box.bottom());
    shoulders.arcTo(torso, 180, -180);
    shoulders.lineTo(torso.right(), box.bottom());
    painter.drawPath(shoulders);
}

void DrawChip(QPainter& painter, const QRectF& box)
{
    const QRectF core = box.adjusted(box.width() * 0.2, box.height() * 0.2, -box.width() * 0.2,
                                     -box.height() * 0.2);
    painter.drawRect(core);
    constexpr int pins = 4;
    for (int i = 0; i < pins; ++i) {
        // With four pins, t runs 0.125, 0.375, 0.625, 0.875: each pin sits in the middle of a
        // quarter of the core's side.
        const double t = (i + 0.5) / pins;
        const double x = core.left() + core.width() * t;
        const double y = core.top() + core.height() * t;
        painter.drawLine(QPointF(x, box.top()), QPointF(x, core.top()));
        painter.drawLine(QPointF(x, core.bottom()), QPointF(x, box.bottom()));
        painter.drawLine(QPointF(box.left(), y), QPointF(core.left(), y));
        painter.drawLine(QPointF(core.right(), y), QPointF(box.right(), y));
    }
}

void DrawTick(QPainter& painter, const QRectF& box)
{
    painter.drawEllipse(box);
    const QPolygonF tick(
        {QPointF(box.left() + box.width() * 0.25, box.center().y()),
         QPointF(box.left() + box.width() * 0.43, box.top() + box.height() * 0.7),
         QPointF(box.left() + box.width() * 0.76, box.top() + box.height() * 0.3)});
    painter.drawPolyline(tick);
}

void DrawEmblem(QPainter& painter, int step, const QRectF& box)
{
    using Emblem = void (*)(QPainter&, const QRectF&);
    // By step, from Step 2; the first step, the About box and any other show the phone.
    static constexpr Emblem kLaterSteps[] = {DrawKey, DrawPerson, DrawChip, DrawTick};
    // For example, step 2 gives index 0 (the key) and step 5 index 3 (the tick); steps 0 and 1
    // give negative indexes and step 6 gives 4, and all of these fall back to the phone.
    const int later = step - 2;
    const Emblem draw = later >= 0 && later < static_cast<int>(std::size(kLaterSteps))
                            ? kLaterSteps[later]
                            : DrawPhone;
    draw(painter, box);
}

} // namespace

CStepPicture::CStepPicture(QWidget* parent, const std::string& name)
    : QLabel(parent), m_nStep(StepOf(name))
{
}

int CStepPicture::StepOf(const std::string& name)
{
    std::string lower = name;
    // The cast to unsigned char keeps characters above 127 from reaching tolower as negative
    // values.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Tested first, so "about1" still gives 0.
    if (lower.find("about") != std::string::npos)
        return 0;
    // The bitmap resources of the five pages' pictures.
    static constexpr std::pair<const char*, int> bitmaps[] = {
        {"138", 1}, {"137", 2}, {"134", 3}, {"135", 4}, {"136", 5}};
    // Tested before the digit scan, which would give 1 for "137" rather than 2.
    for (const auto& [id, step] : bitmaps) {
        if (lower.find(id) != std::string::npos)
            return step;
    }
    // For example, "step3" gives 3, while "step6" holds no digit from 1 to 5 and gives 0.
    const std::size_t digit = lower.find_first_of("12345");
    return digit == std::string::npos ? 0 : lower[digit] - '0';
}

void CStepPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0.0, QColor(18, 52, 112));
    gradient.setColorAt(1.0, QColor(32, 150, 160));
    painter.fillRect(area, gradient);

    // The number and the emblem stack vertically, so each gets at most half the height: a 100 by
    // 300 area gives a side of 100.
    const double side = std::min(area.width(), area.height() / 2.0);
    if (side < 8)
        return;
    painter.setPen(QColor(255, 255, 255));
    if (m_nStep > 0) {
        QFont numberFont = font();
        numberFont.setBold(true);
        numberFont.setPixelSize(std::max(8, static_cast<int>(side * 0.6)));
        painter.setFont(numberFont);
        const QRectF numberArea(area.left(), area.top() + area.height() * 0.08, area.width(),
                                side * 0.8);
        painter.drawText(numberArea, Qt::AlignCenter, QString::number(m_nStep));
    }
    QPen pen(QColor(240, 248, 255));
    pen.setWidthF(std::max(1.5, side * 0.05));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The emblem's box starts at 55% of the height, and since side is at most half the height, the
    // emblem (0.6 × side) ends by 85% of it.
    const double emblem = side * 0.6;
    const QRectF box(area.center().x() - emblem / 2, area.top() + area.height() * 0.55, emblem,
                     emblem);
    DrawEmblem(painter, m_nStep, box);
}
