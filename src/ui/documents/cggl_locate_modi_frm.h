#pragma once

#include "ui/documents/lookup_form.h"

namespace tavomi {

// 采购订单单据查询: the purchase orders.
class Tfrm_cggl_locate_modi : public BillLookupForm
{
    Q_OBJECT
public:
    explicit Tfrm_cggl_locate_modi(QWidget *parent = nullptr);
};

} // namespace tavomi
