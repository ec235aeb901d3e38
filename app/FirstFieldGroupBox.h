// A group box whose access key moves the focus to its first control in tab
// order. Qt's own goes back to whichever of its controls had the focus last,
// so the same key would land in a different field each time.
#pragma once

#include <QGroupBox>

class FirstFieldGroupBox : public QGroupBox {
public:
    explicit FirstFieldGroupBox(const QString& title, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};
