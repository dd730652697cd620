// A label whose text wraps in the width its panel gives it and is never cut: its
// minimum height is the height of its text at its width. Qt's splitter and main window
// size their children without asking a height for a width, so a plain wrapping label
// shrinks below its text when the window is made small, and its last lines are lost.
#pragma once

#include <QLabel>

namespace k4tool {

class WrappingLabel final : public QLabel {
public:
    // At least `minimumLines` lines high, the text's lines beyond them as it needs.
    explicit WrappingLabel(QWidget* parent = nullptr, int minimumLines = 1);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int minimumLines_;
};

}  // namespace k4tool
