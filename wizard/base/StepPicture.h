// The picture at the side of a page or the About box, drawn rather than loaded: a panel
// with the step's number and an emblem of what the step is about.
#pragma once

#include <QLabel>
#include <string>

class CStepPicture : public QLabel {
    Q_OBJECT
public:
    // `name` names the picture: "step1" to "step5" or "about" (bitmap ids of the pages'
    // pictures are understood too).
    CStepPicture(QWidget* parent, const std::string& name);
    int GetStep() const { return m_nStep; } // 1 to 5, 0 for the About picture

    // 1 to 5 for a step picture's name, 0 for anything else.
    static int StepOf(const std::string& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nStep;
};
