// The module's images by resource ID: the toolbar strip, the icons, bitmaps and the
// cursor, drawn as our own artwork and compiled into the library (resources/images).
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ui {

// Resource IDs of the images.
inline constexpr int kToolboxBitmap = 1;          // 16 x 15, the control in a toolbox
inline constexpr int kToolBarBitmap = 141;        // 48 x 15, three 16 x 15 buttons
inline constexpr int kSendingIcon = 144;          // 32 x 32
inline constexpr int kReceivingIcon = 146;        // 32 x 32
inline constexpr int kOnlineIcon = 147;           // 32 x 32, green
inline constexpr int kOfflineIcon = 148;          // 32 x 32, red
inline constexpr int kCameraFamilyBitmap = 149;   // 200 x 150
inline constexpr int kProgramIcon = 150;          // 32 x 32
inline constexpr int kSynchronizedIcon = 220;     // 32 x 32
inline constexpr int kNotSynchronizedIcon = 224;  // 32 x 32
inline constexpr int kOpenFolderBitmap = 232;     // 16 x 16
inline constexpr int kDisketteBitmap = 235;       // 16 x 16
inline constexpr int kHandCursor = 236;           // pointing hand
inline constexpr int kOfflineBarBitmap = 283;     // 350 x 3, red
inline constexpr int kOnlineBarBitmap = 285;      // 350 x 3, green
inline constexpr int kErrorBitmap = 286;          // 18 x 18, red no-entry sign

// The image at its own size in device-independent pixels (sharp on high-DPI screens:
// drawn at the device pixel ratio of the primary screen). A null pixmap for an ID that
// is no image. The toolbar strip's light grey background (192, 192, 192) is
// transparent, so the buttons show their face colour through it.
QPixmap ResourceImage(int id);

// Image `index` of `strip`, whose images of `imageSize` (device-independent pixels) lie
// side by side from its left edge: cut from the strip's own pixels, at its device pixel
// ratio, so that a strip drawn for a high-density screen gives whole images.
QPixmap StripImage(const QPixmap& strip, int index, QSize imageSize);

// The image's size in device-independent pixels, without drawing it; empty for an ID
// that is no image.
QSize ResourceImageSize(int id);

// The image as an icon (icons and bitmaps alike), null for an unknown ID.
QIcon ResourceIcon(int id);

// The cursor with this ID; the arrow cursor for an unknown ID.
QCursor ResourceCursor(int id);

// A short description of what the image shows ("On-line", "Sending", ...), for
// accessibility; empty for an unknown ID.
QString ResourceImageDescription(int id);

}  // namespace ui
