// A single-line edit that accepts typed characters by a mode number. Only typing is
// filtered: pasted text comes in unchanged, except that the edit, being single-line, keeps the
// first line of any text put into it (pasted, dropped or set).
#pragma once

#include <QLineEdit>

class CFilterEdit : public QLineEdit {
    Q_OBJECT
public:
    enum Mode {
        FILTER_NONE = 0,
        FILTER_ALNUM_LIST = 1,
        FILTER_NUMBER_LIST = 2,
        FILTER_ASCII = 3,
        FILTER_NO_BLANK = 4,
        FILTER_IMEI = 100,
    };

    explicit CFilterEdit(QWidget* parent = nullptr);
    void SetMode(int mode) { m_nMode = mode; }
    int GetMode() const { return m_nMode; }
    // Whether a typed character (its 8-bit code, or a control code) reaches the edit.
    static bool Accepts(int mode, unsigned code);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    int m_nMode = FILTER_NONE;
};
