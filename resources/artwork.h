#pragma once
// The program's own pictures, compiled in from SVG (or, where the build renders them on the
// build host, from PNG at the sizes the program draws): the footer and close-button
// pictures, the error reports' stop mark and the program icon.

#include <QIcon>
#include <QImage>
#include <QString>

namespace tavrel {

enum class Artwork {
    About,        // red and yellow shield-shaped badge with a question mark
    Basics,       // purple book with a yellow question mark
    Preferences,  // a pencil
    Close,        // red octagonal stop sign with a raised open hand
    ProgramIcon,  // two stacked copies of a file with a clock
    Stop,         // the error reports' stop mark: a red disc with a white cross
};

inline constexpr int kPictureSize = 32;

// The resource path of a picture's source (":/tavrel/..."): its SVG, or its 32-pixel PNG.
QString artworkPath(Artwork which);

// Asks artworkImage for the finest device pixel ratio of the screens in use.
inline constexpr qreal kScreenPixelRatio = 0.0;

// The picture rendered at size x size logical pixels on a transparent background, at
// the given device pixel ratio (by default the screens' finest, so a picture is never
// enlarged from fewer pixels than the screen shows). A null image if the resource is
// missing.
QImage artworkImage(Artwork which, int size = kPictureSize,
                    qreal devicePixelRatio = kScreenPixelRatio);

// The program icon in the sizes a desktop asks for.
QIcon programIcon();

}  // namespace tavrel
