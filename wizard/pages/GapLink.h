// Links laid over the runs of blanks that a page's help text leaves for them. A proportional
// font makes the run's width unknown until the text is laid out, so the place is measured on
// the laid-out text each time the page is shown.
#pragma once

#include <functional>

class QObject;
class QPlainTextEdit;
class QWidget;

// Where a link goes when the room that its run of blanks leaves on the line is too narrow.
enum class GapFallback {
    EmptyLineAfterGap, // the empty line that ends the run's paragraph
    BelowText,         // the line below the text's last line
};

// Lays `link` (a child of the same window as `text`) over the run of exactly `gapLength`
// blanks in `text` when it fits into the empty room that the run leaves on its line;
// otherwise at `fallbackIndent` pixels from the start of the fallback line. True when the
// link lies over the run.
bool PlaceLinkInGap(QPlainTextEdit* text, QWidget* link, int gapLength, GapFallback fallback,
                    int fallbackIndent = 0);

// Runs `place` now and once more when the event loop next runs: a text shown for the first
// time is laid out at its final width only after its window has been shown.
void PlaceLinksNowAndAfterLayout(QObject* context, const std::function<void()>& place);
