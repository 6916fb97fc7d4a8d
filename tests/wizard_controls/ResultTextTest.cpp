// The result area: a long comma list shown cut into lines that fit, the text read back and
// copied as given, and a selection that shows only while the area has the focus.
#include "wizard/controls/ResultText.h"

#include <gtest/gtest.h>
#include <memory>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace {

QString ImeiList(int count, int digits = 15)
{
    QString list;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            list += u',';
        list += QString::number(350000000000000LL + 7LL * i).leftJustified(digits, u'1');
    }
    return list;
}

// The printed request's shape: its header, a comma list cut after commas (a line of its own
// ending in a comma too), the IMEI extension as one run of dots and digits that is cut where
// each line is full, and a line of characters of two UTF-16 units each.
QString PrintedRequestLike(int imeis)
{
    QString dump(16, u' ');
    for (int i = 0; i < imeis; ++i)
        dump += ".." + QString::number(350000000000000LL + 7LL * i);
    return "Certificate Request:\n    Data:\n        Version: 3 (0x3)\n" + ImeiList(200) +
           ",\nAttributes:\n    Requested Extensions:\n" + dump + "\n" +
           QString::fromUcs4(U"\U0001F600").repeated(2000) + "\n    Signature Algorithm: md5\n";
}

// The selection's mime data as the area makes it, for the clipboard and the selection alike.
struct MimeMaker : CResultText {
    using CResultText::createMimeDataFromSelection;
};

class ResultTextTest : public testing::Test {
protected:
    ResultTextTest()
    {
        m_window.resize(500, 300);
        m_other = new QLineEdit(&m_window);
        m_other->setGeometry(10, 250, 100, 24);
        m_area = new CResultText(&m_window);
        m_area->setGeometry(10, 10, 464, 212);
    }

    void SetUp() override
    {
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_other->setFocus();
    }

    // Each paragraph laid out; every line on screen must be one the area cut, never one that
    // Qt had to wrap, and must fit.
    void ExpectLinesAsCut() const
    {
        QTextDocument* document = m_area->document();
        const double width =
            m_area->viewport()->width() - 2 * document->documentMargin() - m_area->cursorWidth();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            document->documentLayout()->blockBoundingRect(block);
            const QTextLayout* layout = block.layout();
            const QString text = block.text();
            ASSERT_EQ(layout->lineCount(), text.count(QChar::LineSeparator) + 1)
                << block.blockNumber() << ": " << text.toStdString();
            for (int line = 0; line < layout->lineCount(); ++line)
                ASSERT_LE(layout->lineAt(line).naturalTextWidth(), width) << block.blockNumber();
        }
    }

    // What the clipboard holds after copying the whole text, or the document from `from` to `to`.
    QString CopyAll() const
    {
        m_area->selectAll();
        m_area->copy();
        return QApplication::clipboard()->text();
    }

    QString CopyRange(int from, int to) const
    {
        QTextCursor cursor(m_area->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        m_area->setTextCursor(cursor);
        m_area->copy();
        return QApplication::clipboard()->text();
    }

    // The text shown, with the breaks the area added marked "|": the lines of a cut line,
    // and the paragraphs that they fill (the texts here end no line of their own in a comma).
    QString Shown() const
    {
        QString shown = m_area->document()->toRawText();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (shown[i] == QChar::LineSeparator)
                shown[i] = u'|';
            else if (shown[i] == QChar::ParagraphSeparator)
                shown[i] = i > 0 && shown[i - 1] == u',' ? u'|' : u'\n';
        }
        return shown;
    }

    QImage Grab() const { return m_area->grab().toImage(); }

    void Select(int from, int to) const
    {
        QTextCursor cursor(m_area->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        m_area->setTextCursor(cursor);
    }

    // The mime data of the selection: plain text only.
    QString SelectionMime() const
    {
        const std::unique_ptr<QMimeData> data(
            (m_area->*(&MimeMaker::createMimeDataFromSelection))());
        EXPECT_EQ(data->formats(), QStringList{"text/plain"});
        return data->text();
    }

    // The positions in the document of the breaks that the area added to `text`: the document
    // is the text with a line or paragraph separator here and there.
    std::vector<int> AddedBreaks(const QString& text) const
    {
        const QString shown = m_area->document()->toRawText();
        std::vector<int> breaks;
        qsizetype at = 0; // in text
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const QChar c = shown[i];
            if (at < text.size() &&
                (c == text[at] || (c == QChar::ParagraphSeparator && text[at] == u'\n'))) {
                ++at;
                continue;
            }
            EXPECT_TRUE(c == QChar::LineSeparator || c == QChar::ParagraphSeparator) << i;
            breaks.push_back(static_cast<int>(i));
        }
        EXPECT_EQ(at, text.size());
        return breaks;
    }

    // A position in the document as one in the text as given.
    static qsizetype InText(const std::vector<int>& breaks, int at)
    {
        return at - (std::lower_bound(breaks.begin(), breaks.end(), at) - breaks.begin());
    }

    QWidget m_window;
    QLineEdit* m_other;
    CResultText* m_area;
};

TEST_F(ResultTextTest, LongCommaListIsCutAfterCommasIntoLinesThatFit)
{
    const QString text = "Private Key File: /tmp/key.key\nIMEI(s): " + ImeiList(3000) +
                         "\nApp Capabilities: PowerMgmt,ReadDeviceData\n";
    m_area->ShowText(text);
    EXPECT_EQ(m_area->Text(), text);
    ExpectLinesAsCut();

    // Every IMEI stays whole, every cut follows a comma, and each line is full: the IMEI after
    // it would not have fitted.
    const QStringList lines = Shown().split(u'\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Private Key File: /tmp/key.key");
    const QStringList pieces = lines[1].split(u'|');
    EXPECT_GT(pieces.size(), 500);
    const QFontMetricsF metrics(m_area->font());
    const double width = m_area->viewport()->width() - 2 * m_area->document()->documentMargin();
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        ASSERT_TRUE(pieces[i].endsWith(u',')) << pieces[i].toStdString();
        ASSERT_GT(metrics.horizontalAdvance(pieces[i] + pieces[i + 1].section(u',', 0, 0) + ","),
                  width - 8)
            << i;
    }
    EXPECT_EQ(lines[2], "App Capabilities: PowerMgmt,ReadDeviceData");

    // A new width cuts anew, and a text selected whole stays selected.
    m_area->selectAll();
    m_area->resize(300, 212);
    EXPECT_EQ(m_area->Text(), text);
    ExpectLinesAsCut();
    EXPECT_EQ(m_area->textCursor().selectedText().size(), m_area->document()->characterCount() - 1);
}

TEST_F(ResultTextTest, AListOfManyPartsIsShownReadAndCopiedWhole)
{
    // Long enough for the document to be filled in several parts (a million IMEIs are 16 MB).
    const QString text = "IMEI(s): " + ImeiList(20000) + "\nApp Capabilities: PowerMgmt\n";
    m_area->ShowText("Updating...");
    m_area->ShowText(text);
    EXPECT_EQ(m_area->Text(), text);
    // The given text with breaks after commas, nothing else.
    QString shown = Shown();
    for (qsizetype at = shown.indexOf(u'|'); at >= 0; at = shown.indexOf(u'|', at + 1))
        ASSERT_EQ(shown[at - 1], u',') << at;
    EXPECT_EQ(shown.remove(u'|'), text);
    EXPECT_FALSE(m_area->document()->isUndoAvailable());
    EXPECT_TRUE(m_area->document()->isUndoRedoEnabled());
    EXPECT_FALSE(m_area->document()->isModified());
    ExpectLinesAsCut();

    EXPECT_EQ(CopyAll(), text);
    // Across the places where one part of the filling ended and the next began.
    const QString copied = CopyRange(60000, 200000);
    EXPECT_EQ(copied, text.mid(60000 - Shown().left(60000).count(u'|'), copied.size()));
}

TEST_F(ResultTextTest, TextsThatFitAndPiecesWiderThanALineStayAsGiven)
{
    const QString fits = "Country: FINLAND\nIMEI(s): 123456789012345,12345678-123456-1\n";
    m_area->ShowText(fits);
    EXPECT_EQ(Shown(), fits);
    EXPECT_EQ(m_area->Text(), fits);

    // A piece wider than the area goes alone on its lines, where Qt wraps it.
    const QString wide = "IMEI(s): 1," + QString(200, u'7') + ",2,3";
    m_area->ShowText(wide);
    EXPECT_EQ(Shown(), "IMEI(s): 1,|" + QString(200, u'7') + ",|2,3");
    EXPECT_EQ(m_area->Text(), wide);
}

TEST_F(ResultTextTest, LongLinesWithoutCommasAreCutWhereTheyAreFull)
{
    // The printed request shows the IMEI extension as one run of dots and digits, the
    // DER of each IMEI; a longer line of letters and blanks than Qt wraps is cut the same way.
    QString dump(16, u' ');
    for (int i = 0; i < 3000; ++i)
        dump += ".." + QString::number(350000000000000LL + 7LL * i);
    const QString text = "Attributes:\n    Requested Extensions:\n" + dump + "\n" +
                         QString("Acme Developer ").repeated(300) + "\nEnd\n";
    m_area->ShowText(text);

    // Bounded paragraphs before anything is laid out: one paragraph holding the whole run
    // would take Qt a time that grows with its square.
    QTextDocument* document = m_area->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        ASSERT_LE(block.length(), 4096) << block.blockNumber();
    ExpectLinesAsCut();

    // Each line that was cut is full: the character after it would not have fitted.
    const QFontMetricsF metrics(m_area->font());
    const double width = m_area->viewport()->width() - 2 * document->documentMargin();
    QString lines = document->toRawText();
    lines.replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n');
    const QStringList pieces = lines.split(u'\n');
    qsizetype at = 0; // where the next piece begins in the text
    int cuts = 0;
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        at += pieces[i].size();
        ASSERT_EQ(text.mid(at - pieces[i].size(), pieces[i].size()), pieces[i]) << i;
        if (text[at] == u'\n') {
            ++at; // a line of the text's own
            continue;
        }
        ++cuts;
        ASSERT_GT(metrics.horizontalAdvance(pieces[i] + text[at]), width - 8) << i;
    }
    EXPECT_EQ(at, text.size());
    EXPECT_GT(cuts, 500);

    EXPECT_EQ(m_area->Text(), text);
    EXPECT_EQ(CopyAll(), text);
    const QString copied = CopyRange(100, 5000);
    // Of the breaks before position 100, all but the text's own first two are cuts.
    EXPECT_EQ(copied, text.mid(100 - (lines.left(100).count(u'\n') - 2), copied.size()));
}

TEST_F(ResultTextTest, SurrogatePairsAreNeverSplitByACut)
{
    // U+1F600 is two UTF-16 units; a cut between them would show two broken characters.
    const QString face = QString::fromUcs4(U"\U0001F600");
    const QString text = face.repeated(3000);
    m_area->ShowText(text);
    const QStringList pieces = Shown().split(u'|');
    ASSERT_GT(pieces.size(), 1);
    for (const QString& piece : pieces)
        ASSERT_FALSE(piece.front().isLowSurrogate() || piece.back().isHighSurrogate());
    EXPECT_EQ(m_area->Text(), text);
    EXPECT_EQ(CopyAll(), text);
}

TEST_F(ResultTextTest, CopyGivesTheTextAsGiven)
{
    const QString text = "IMEI(s): " + ImeiList(400, 17) + "\nEnd";
    m_area->ShowText(text);
    ASSERT_NE(Shown(), text);
    EXPECT_EQ(CopyAll(), text);

    // From inside the first line on screen to inside a later one, across cuts.
    const QString copied = CopyRange(20, 1500);
    EXPECT_EQ(copied, text.mid(20, copied.size()));
    EXPECT_EQ(copied.size(), 1480 - Shown().mid(20, 1480).count(u'|'));
}

TEST_F(ResultTextTest, ADocumentSetOtherwiseIsCopiedAsItShows)
{
    m_area->ShowText("IMEI(s): " + ImeiList(400));
    m_area->setPlainText("Updating...\nDone");
    m_area->selectAll();
    EXPECT_EQ(SelectionMime(), "Updating...\nDone");
}

TEST_F(ResultTextTest, SelectionShowsOnlyWhileTheAreaHasTheFocus)
{
    m_area->ShowText("Certificate Request File: /tmp/req.csr\nCountry: FINLAND\n");
    const QImage plain = Grab();
    m_area->selectAll();
    EXPECT_EQ(Grab(), plain); // the focus is elsewhere

    m_area->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_area->hasFocus(); }));
    m_area->selectAll();
    EXPECT_NE(Grab(), plain);
    m_other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_area->hasFocus(); }));
    EXPECT_EQ(Grab(), plain);
}

// Every way the selection leaves the area (the mime data, the clipboard, the selection where
// the platform has one) gives the text as given, for the whole text and for parts of it that
// begin and end on the breaks, beside them and inside a surrogate pair's line.
TEST_F(ResultTextTest, SelectionsOfALargeRequestAreTheTextAsGiven)
{
    const QString text = PrintedRequestLike(100000);
    m_area->ShowText(text);
    const std::vector<int> breaks = AddedBreaks(text);
    ASSERT_GT(breaks.size(), 5000u);

    m_area->selectAll();
    EXPECT_TRUE(SelectionMime() == text);
    m_area->copy();
    EXPECT_TRUE(QApplication::clipboard()->text() == text);
    if (QApplication::clipboard()->supportsSelection()) {
        EXPECT_TRUE(QApplication::clipboard()->text(QClipboard::Selection) == text);
    }

    const int end = m_area->document()->characterCount() - 1;
    const int faces = static_cast<int>(m_area->document()->toRawText().indexOf(u'\xD83D'));
    const std::vector<std::pair<int, int>> ranges = {
        {0, breaks[0]},                 // up to the first break
        {breaks[0], breaks[3]},         // from a break to a break
        {breaks[0] + 1, breaks[3] + 1}, // from after a break to after a break
        {breaks[1] - 1, breaks[1] + 1}, // one character either side of a break
        {breaks[2], breaks[2] + 1},     // the break alone
        {5, end - 5},                   // from the header to the signature
        {faces + 1, faces + 3001},      // within the surrogate pairs' line
        {breaks.back() - 17, end},
    };
    for (const auto& range : ranges) {
        Select(range.first, range.second);
        const int from = m_area->textCursor().selectionStart();
        const int to = m_area->textCursor().selectionEnd();
        const qsizetype begin = InText(breaks, from);
        const QString expected = text.mid(begin, InText(breaks, to) - begin);
        EXPECT_TRUE(SelectionMime() == expected) << from << " to " << to;
        m_area->copy();
        EXPECT_TRUE(QApplication::clipboard()->text() == expected) << from << " to " << to;
    }
}

// The copy takes each character of the text once, piece by piece between the breaks, in
// order: no copy of the document whose breaks are then taken out one by one.
TEST_F(ResultTextTest, ACopyTakesEachPieceOfTheTextOnce)
{
    const QString text = PrintedRequestLike(5000);
    m_area->ShowText(text);
    const std::vector<int> breaks = AddedBreaks(text);
    std::vector<std::pair<qsizetype, qsizetype>> pieces;
    m_area->WatchCopiedPieces(
        [&pieces](qsizetype begin, qsizetype end) { pieces.emplace_back(begin, end); });
    const auto expectPieces = [&](int from, int to) {
        const qsizetype breaksWithin = InText(breaks, from) - from - InText(breaks, to) + to;
        ASSERT_EQ(pieces.size(), static_cast<std::size_t>(breaksWithin) + 1);
        qsizetype at = InText(breaks, from);
        for (const auto& [begin, end] : pieces) {
            ASSERT_EQ(begin, at);
            ASSERT_LE(begin, end);
            at = end;
        }
        EXPECT_EQ(at, InText(breaks, to));
        pieces.clear();
    };

    m_area->selectAll();
    pieces.clear(); // a platform with a selection has taken it already
    m_area->copy();
    expectPieces(0, m_area->document()->characterCount() - 1);
    Select(breaks[10] - 3, breaks[200] + 1);
    pieces.clear();
    m_area->copy();
    expectPieces(breaks[10] - 3, breaks[200] + 1);
}

TEST_F(ResultTextTest, CopyMakesOfSeparatorsAndNoBreakSpacesWhatQtMakes)
{
    // Qt's plain text of a document shows a line separator as a line break and a no-break
    // space as a blank; the copy did so before it was taken from the text, and still does.
    const QString text =
        QString::fromUtf16(u"a\u00A0b\u2028c\u2029d,e\nf") + QChar(u'\xFDD0') + "g";
    m_area->ShowText(text);
    m_area->selectAll();
    const QString qtCopy = QTextDocumentFragment(m_area->textCursor()).toPlainText();
    EXPECT_EQ(SelectionMime(), qtCopy);
    EXPECT_EQ(qtCopy, QString("a b\nc\nd,e\nf\ng"));
}

TEST_F(ResultTextTest, CtrlHomeAndCtrlEndGoToTheStartAndEnd)
{
    const QString text = "IMEI(s): " + ImeiList(3000) + "\nEnd of the summary";
    m_area->ShowText(text);
    m_area->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_area->hasFocus(); }));
    m_area->selectAll(); // the summary is shown selected
    QScrollBar* bar = m_area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10);
    const auto inSight = [this] {
        return m_area->viewport()->rect().contains(m_area->cursorRect());
    };

    QTest::keyClick(m_area, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(m_area->textCursor().hasSelection());
    EXPECT_TRUE(m_area->textCursor().atEnd());
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(inSight());

    QTest::keyClick(m_area, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(m_area->textCursor().atStart());
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(inSight());

    // The keypad's keys too; the text is unchanged.
    QTest::keyClick(m_area, Qt::Key_End, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_TRUE(m_area->textCursor().atEnd());
    EXPECT_EQ(m_area->Text(), text);
}

// A run without commas of up to 4096 characters is Qt's to wrap within its paragraph; a
// longer one is cut where each line is full.
TEST_F(ResultTextTest, RunsAreCutFromTheirFourThousandNinetySeventhCharacterOn)
{
    struct Case {
        qsizetype run;
        bool cut;
    };
    for (const Case& c : {Case{4096, false}, Case{4097, true}}) {
        for (const QString& around : {QString("%1"), QString("IMEI(s): 1,%1,2")}) {
            const QString run(c.run, u'7');
            const QString text = around.arg(run);
            m_area->ShowText(text);
            const QStringList pieces = Shown().split(u'|');
            const bool runCut =
                std::none_of(pieces.begin(), pieces.end(),
                             [&run](const QString& piece) { return piece.contains(run); });
            EXPECT_EQ(runCut, c.cut) << c.run << " " << around.toStdString();
            EXPECT_EQ(m_area->Text(), text);
        }
    }
}

// A line of the text that ends in a comma and is wider than the area is followed by the
// next line of the text at once, never by an empty line on screen.
TEST_F(ResultTextTest, NoEmptyLineAfterACutLineEndingInAComma)
{
    const QString texts[] = {
        "IMEI(s): 1," + QString(200, u'7') + ",\nEnd",
        "IMEI(s): " + ImeiList(60) + "," + QString(200, u'7') + ",", // at the text's end
    };
    for (const QString& text : texts) {
        m_area->ShowText(text);
        QTextDocument* document = m_area->document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            document->documentLayout()->blockBoundingRect(block);
            ASSERT_FALSE(block.text().isEmpty()) << block.blockNumber();
            ASSERT_FALSE(block.text().endsWith(QChar::LineSeparator)) << block.blockNumber();
            const QTextLayout* layout = block.layout();
            for (int line = 0; line < layout->lineCount(); ++line)
                ASSERT_GT(layout->lineAt(line).textLength(), 0) << block.blockNumber();
        }
        EXPECT_EQ(m_area->Text(), text);
        m_area->selectAll();
        EXPECT_EQ(SelectionMime(), text);
    }
}

} // namespace
