// The read-only result area of a page: multi-line text with a border and a vertical scroll
// bar. Qt lays out a paragraph whole, and a line without a break opportunity (an IMEI list
// joined by commas, or the printed request's IMEI extension, digits and dots) in a time that
// grows with the square of its length; so a line wider than the area is shown cut into lines
// that fit, after a comma where one fits, and a long run without commas before the first
// character that does not fit, in paragraphs of a few lines, of which Qt lays out those in sight.
// The text read back and copied is the text as given. The selection shows only while the area has
// the focus: the summary is shown selected whole and would otherwise stay highlighted while the
// user works in another control.
#pragma once

#include <functional>
#include <QPlainTextEdit>
#include <QString>
#include <utility>
#include <vector>

class QMimeData;

class CResultText : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CResultText(QWidget* parent = nullptr);

    // Shows a text with LF line ends.
    void ShowText(const QString& text);
    // The text as given to ShowText (unless the document was set otherwise since).
    QString Text() const;

    // For tests: told of each piece of the text that a copy or selection takes, as positions
    // [begin, end) in the text as given, in the order they are taken.
    using PieceWatcher = std::function<void(qsizetype begin, qsizetype end)>;
    void WatchCopiedPieces(PieceWatcher watcher) { m_pieceWatcher = std::move(watcher); }

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The width that a line on screen may take, in pixels.
    double LineWidth() const;
    // Fills the document from m_strText for the current width.
    void Layout();
    // A break added at a cut: a line separator, or a paragraph's end.
    struct Break {
        qsizetype at; // where the piece after it begins in m_strText
        bool paragraph;
    };
    // Fills the document with m_strText and the breaks.
    void Fill(const std::vector<Break>& breaks);
    // The selection's plain text, taken from m_strText without the breaks.
    QString SelectedText() const;

    QString m_strText;
    double m_dLaidOutWidth = 0;
    int m_nRevision = -1;          // of the document that shows m_strText
    std::vector<qsizetype> m_cuts; // the breaks added to it, as positions in the document
    PieceWatcher m_pieceWatcher;
};
