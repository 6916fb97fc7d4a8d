// The result area: a long comma list shown cut into lines that fit, the text read back and
// copied as given, and a selection that shows only while the area has the focus.
#include "wizard/controls/ResultText.h"

#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>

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

} // namespace
