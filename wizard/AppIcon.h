// The program's icon as Qt images, made from its XPM once.
#pragma once

class QIcon;
class QPixmap;

// The 32 x 32 picture (needs the application object).
const QPixmap& VantrelPixmap();
// The window icon made of that picture.
const QIcon& VantrelIcon();
