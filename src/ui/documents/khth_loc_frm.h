#pragma once

#include "ui/documents/lookup_form.h"

namespace tavomi {

// 其它出库单据查询: the other outbound bills.
class Tfrm_khth_loc : public BillLookupForm
{
    Q_OBJECT
public:
    explicit Tfrm_khth_loc(QWidget *parent = nullptr);
};

} // namespace tavomi
