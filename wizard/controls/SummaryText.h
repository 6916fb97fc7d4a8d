// Read-only multi-line text in a colour of its own on a transparent background.
#pragma once

#include <QPlainTextEdit>

class CSummaryText : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CSummaryText(QWidget* parent = nullptr);
    // Each component keeps its low 8 bits.
    void SetColor(int red, int green, int blue);
    void SetColor(unsigned colorref); // 0x00BBGGRR
    unsigned GetColor() const { return m_crText; }

private:
    void ApplyColor();
    unsigned m_crText;
};
