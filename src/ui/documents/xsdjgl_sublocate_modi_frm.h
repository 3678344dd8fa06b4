#pragma once

#include "ui/documents/lookup_form.h"

namespace tavomi {

// 客户订单查询: the customer orders.
class Tfrm_xsdjgl_sublocate_modi : public BillLookupForm
{
    Q_OBJECT
public:
    explicit Tfrm_xsdjgl_sublocate_modi(QWidget *parent = nullptr);
};

} // namespace tavomi
