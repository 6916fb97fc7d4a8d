// Checks what a saved picture of a window shows, without golden images: the picture has the
// window's size, each named control shows where the layout puts it, drawn as the window's widgets
// draw that place now, its text is really painted, and the step picture (and other picture
// controls asked for) show more than a plain background.
#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRect>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace vantrel_test {

// Names the step picture of a page among the control ids (it has no id of its own).
inline constexpr int kStepPicture = -1;

namespace picture_detail {

inline QImage Rgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// The part of `widget` that shows in `window`, in the window's coordinates: its rectangle cut
// by those of its parents.
inline QRect ShownArea(const QWidget* window, const QWidget* widget)
{
    QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget* parent = widget->parentWidget(); parent != nullptr && parent != window;
         parent = parent->parentWidget())
        area &= QRect(parent->mapTo(window, QPoint(0, 0)), parent->size());
    return area & window->rect();
}

// The widgets of `window` that are drawn into its picture, in the order they are painted.
inline void PaintOrder(const QWidget* window, QWidget* parent, std::vector<QWidget*>& order)
{
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child == nullptr || child->isWindow() || !child->isVisibleTo(window))
            continue;
        order.push_back(child);
        PaintOrder(window, child, order);
    }
}

// The window over `area` (window coordinates) as its widgets draw themselves, each on its own, in
// the order they are painted.
inline QImage Composed(QWidget* window, const QRect& area)
{
    std::vector<QWidget*> order;
    PaintOrder(window, window, order);
    QImage image(window->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    window->render(&image, area.topLeft(), QRegion(area), QWidget::DrawWindowBackground);
    for (QWidget* widget : order) {
        const QRect part = ShownArea(window, widget) & area;
        if (part.isEmpty())
            continue;
        const QPoint origin = widget->mapTo(window, QPoint(0, 0));
        widget->render(&image, part.topLeft(), QRegion(part.translated(-origin)),
                       QWidget::RenderFlags());
    }
    return image;
}

// Compares two pictures of the window over the area: the number of pixels that differ and of
// those compared.
struct Comparison {
    int differing = 0;
    int compared = 0;
    QPoint firstDifference; // window coordinates
};

inline Comparison Compare(const QImage& picture, const QImage& expected, const QRect& area)
{
    Comparison result;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QPoint point(x, y);
            ++result.compared;
            if (picture.pixel(point) != expected.pixel(point)) {
                if (result.differing == 0)
                    result.firstDifference = point;
                ++result.differing;
            }
        }
    }
    return result;
}

// The control's text, and a way to set it (the caller blocks the control's signals); false for
// a control without a text of its own.
inline bool TextAccess(QWidget* control, QString& text, std::function<void(const QString&)>& set)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        text = edit->text();
        set = [edit](const QString& value) {
            const int cursor = edit->cursorPosition();
            edit->setText(value);
            edit->setCursorPosition(cursor);
        };
    } else if (auto* multiLine = qobject_cast<QPlainTextEdit*>(control)) {
        text = multiLine->toPlainText();
        set = [multiLine](const QString& value) {
            const int vertical = multiLine->verticalScrollBar()->value();
            const int horizontal = multiLine->horizontalScrollBar()->value();
            multiLine->setPlainText(value);
            multiLine->verticalScrollBar()->setValue(vertical);
            multiLine->horizontalScrollBar()->setValue(horizontal);
        };
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        text = button->text();
        set = [button](const QString& value) { button->setText(value); };
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        text = group->title();
        set = [group](const QString& value) { group->setTitle(value); };
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        text = combo->currentText();
        const int index = combo->currentIndex();
        set = [combo, index](const QString& value) {
            combo->setCurrentIndex(value.isEmpty() ? -1 : index);
        };
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        if (label->text().isEmpty() && !label->pixmap().isNull())
            return false; // a picture
        text = label->text();
        set = [label](const QString& value) { label->setText(value); };
    } else {
        return false;
    }
    return true;
}

// True when the control is a picture: a step picture or a label showing a pixmap.
inline bool IsPicture(const QWidget* control)
{
    if (control->inherits("CStepPicture"))
        return true;
    const auto* label = qobject_cast<const QLabel*>(control);
    return label != nullptr && label->text().isEmpty() && !label->pixmap().isNull();
}

// The rows of the area that hold more than one colour: a plain fill or a gradient from top to
// bottom has none.
inline int MixedRows(const QImage& picture, const QRect& area)
{
    int mixed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left() + 1; x <= area.right(); ++x) {
            if (picture.pixel(x, y) != picture.pixel(area.left(), y)) {
                ++mixed;
                break;
            }
        }
    }
    return mixed;
}

inline std::string Name(const QWidget* control)
{
    const QString name = control->objectName();
    return (name.isEmpty() ? QString::fromLatin1(control->metaObject()->className()) : name)
        .toStdString();
}

// Checks one control of the window's picture; see ExpectPictureShows.
inline void ExpectControlShown(QWidget* window, const QImage& picture, QWidget* control)
{
    const std::string name = Name(control);
    const QRect area = ShownArea(window, control);
    ASSERT_FALSE(area.isEmpty()) << "control " << name << " lies outside the window";
    const Comparison drawn = Compare(picture, Composed(window, area), area);
    EXPECT_EQ(drawn.differing, 0) << "control " << name << " at (" << area.x() << "," << area.y()
                                  << " " << area.width() << "x" << area.height()
                                  << ") is not drawn as it draws itself: " << drawn.differing
                                  << " of " << drawn.compared << " pixels differ, the first at ("
                                  << drawn.firstDifference.x() << "," << drawn.firstDifference.y()
                                  << ")";

    if (IsPicture(control)) {
        EXPECT_GE(MixedRows(picture, area), area.height() / 10)
            << "picture control " << name << " shows no more than a background";
        return;
    }
    QString text;
    std::function<void(const QString&)> set;
    ASSERT_TRUE(TextAccess(control, text, set)) << "control " << name << " has no text";
    ASSERT_FALSE(text.trimmed().isEmpty()) << "control " << name << " has no text to show";
    QImage blank;
    {
        const QSignalBlocker quiet(control);
        set(QString());
        blank = Composed(window, area);
        set(text);
    }
    const Comparison withoutText = Compare(picture, blank, area);
    EXPECT_GT(withoutText.differing, 0)
        << "control " << name << " looks the same without its text \""
        << text.left(40).toStdString() << "\": the text is not painted";
}

// The visible descendant of `window` whose objectName is the control id (the step picture for
// kStepPicture); null (and a failure) when there is none or more than one.
inline QWidget* ShownControl(QWidget* window, int id)
{
    std::vector<QWidget*> found;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        const bool named = id == kStepPicture ? child->inherits("CStepPicture")
                                              : child->objectName() == QString::number(id);
        if (named && !child->isWindow() && child->isVisibleTo(window))
            found.push_back(child);
    }
    EXPECT_EQ(found.size(), 1u) << "shown controls with id " << id;
    return found.size() == 1 ? found[0] : nullptr;
}

} // namespace picture_detail

// Checks the picture of `window` saved at `picturePath` against the window as it is now: the
// picture has the window's size and more than one colour; each control named by its id is shown,
// and the picture over its place is pixel for pixel what the window's widgets draw there, each
// on its own, in painting order; its text is painted (the picture differs from the same drawn
// with the control's text emptied) or, for a picture control (kStepPicture, an icon), it shows
// more than a background.
inline void ExpectPictureShows(QWidget* window, const std::string& picturePath,
                               std::initializer_list<int> controlIds)
{
    using namespace picture_detail;
    ASSERT_NE(window, nullptr);
    const QImage saved(QString::fromLocal8Bit(picturePath.c_str()));
    ASSERT_FALSE(saved.isNull()) << "no picture could be read from " << picturePath;
    ASSERT_TRUE(saved.size() == window->size())
        << picturePath << " is " << saved.width() << "x" << saved.height() << ", the window "
        << window->width() << "x" << window->height();
    const QImage picture = Rgb(saved);
    EXPECT_GT(MixedRows(picture, picture.rect()), 0) << picturePath << " is one colour";

    for (const int id : controlIds) {
        if (QWidget* control = ShownControl(window, id)) {
            SCOPED_TRACE(picturePath + ", control " + std::to_string(id));
            ExpectControlShown(window, picture, control);
        }
    }
}

} // namespace vantrel_test
