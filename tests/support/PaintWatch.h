// Counts the paint events that reach a widget, and runs a callback at each, while it lives.
#pragma once

#include <functional>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <utility>

namespace vantrel_test {

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* widget, std::function<void()> onPaint = {})
        : m_widget(widget), m_onPaint(std::move(onPaint))
    {
        m_widget->installEventFilter(this);
    }
    ~PaintWatch() override { m_widget->removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint) {
            ++m_count;
            if (m_onPaint)
                m_onPaint();
        }
        return false;
    }

private:
    QWidget* m_widget;
    std::function<void()> m_onPaint;
    int m_count = 0;
};

} // namespace vantrel_test
