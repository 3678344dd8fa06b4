#pragma once

#include "ui/documents/lookup_form.h"

namespace tavomi {

// 调拨单据查询: the stock transfers.
class Tfrm_kcdb_loc : public BillLookupForm
{
    Q_OBJECT
public:
    explicit Tfrm_kcdb_loc(QWidget *parent = nullptr);
};

} // namespace tavomi
