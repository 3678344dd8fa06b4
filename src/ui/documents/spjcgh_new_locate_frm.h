#pragma once

#include "ui/documents/lookup_form.h"

namespace tavomi {

// 商品借出归还查询: the lending bills, by borrower.
class Tfrm_spjcgh_new_locate : public BillLookupForm
{
    Q_OBJECT
public:
    explicit Tfrm_spjcgh_new_locate(QWidget *parent = nullptr);
};

} // namespace tavomi
