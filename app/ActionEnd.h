// Ends the action in progress when a step leaves, however it leaves.
#pragma once

#include "app/MainWindow.h"

class TActionEnd {
public:
    explicit TActionEnd(MainWindow& form) : FForm(form) {}
    ~TActionEnd() { FForm.WuEnumEnd(); }
    TActionEnd(const TActionEnd&) = delete;
    TActionEnd& operator=(const TActionEnd&) = delete;

private:
    MainWindow& FForm;
};
