#pragma once

#include "ui/documents/lookup_form.h"

namespace tavomi {

// 其它入库查询: the other inbound bills.
class Tfrm_other_input_loca : public BillLookupForm
{
    Q_OBJECT
public:
    explicit Tfrm_other_input_loca(QWidget *parent = nullptr);
};

} // namespace tavomi
