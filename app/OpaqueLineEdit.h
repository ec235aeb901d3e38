// A line edit that repaints by itself. Qt repaints a widget that may let
// what lies beneath show through together with every widget beneath it, so
// each blink of the text cursor would repaint the group box around the
// field, title and frame included. This field paints every pixel of its
// own, taking from beneath only the corners that its rounded frame leaves
// open, and the blink repaints the field alone.
#pragma once

#include <QLineEdit>
#include <QPixmap>

#include <array>

class OpaqueLineEdit : public QLineEdit {
public:
    explicit OpaqueLineEdit(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the parent paints beneath each corner, as of the last paint that
    // covered the whole corner; a paint of part of it (the cursor's blink
    // at the field's edge) takes it from here.
    std::array<QPixmap, 4> m_beneath;
};
