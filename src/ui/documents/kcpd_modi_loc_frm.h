#pragma once

#include "ui/documents/lookup_form.h"

namespace tavomi {

// 库存盘点单据查询: the stock takes, by the date of the count.
class Tfrm_kcpd_modi_loc : public BillLookupForm
{
    Q_OBJECT
public:
    explicit Tfrm_kcpd_modi_loc(QWidget *parent = nullptr);
};

} // namespace tavomi
