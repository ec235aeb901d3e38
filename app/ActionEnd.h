// Ends the action in progress when a step leaves, however it leaves.
#pragma once

#include "fMain.h"

class TActionEnd {
public:
    explicit TActionEnd(TfrmMain& form) : FForm(form) {}
    ~TActionEnd() { FForm.WuEnumEnd(); }
    TActionEnd(const TActionEnd&) = delete;
    TActionEnd& operator=(const TActionEnd&) = delete;

private:
    TfrmMain& FForm;
};
