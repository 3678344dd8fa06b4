#pragma once

// What the counter form's source files share.

#include "ui/sales/sell_pos_frm.h"

namespace tavomi {

// The dialogs the counter opens run through this when a test has set it (setDialogRunner).
inline Tfrm_sell_pos::DialogRunner &dialogRunner()
{
    static Tfrm_sell_pos::DialogRunner runner;
    return runner;
}

} // namespace tavomi
