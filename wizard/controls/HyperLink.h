// A text that opens its address with the shell when clicked; the address is the text the
// link showed at its first click. When no browser can be started, a message gives the address.
#pragma once

#include <QLabel>
#include <string>

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    explicit CHyperLink(QWidget* parent = nullptr);
    void OnClicked();
    const std::string& GetURL() const { return m_strURL; }
    unsigned GetColor() const { return m_crText; } // COLORREF 0x00BBGGRR

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    unsigned m_crText;
    std::string m_strURL;
};
