#include "wizard/AppIcon.h"

#include "resources/icons/VantrelIcon.h"

#include <QIcon>
#include <QPixmap>

// Made on first use and never destroyed: a pixmap must not outlive the application object,
// which static destructors would risk.
const QPixmap& VantrelPixmap()
{
    static const QPixmap* const pixmap = new QPixmap(kVantrelIconXpm);
    return *pixmap;
}

const QIcon& VantrelIcon()
{
    static const QIcon* const icon = new QIcon(VantrelPixmap());
    return *icon;
}
