#pragma once

#include "ui/documents/document_form.h"

namespace tavomi {

// 其它入库管理 (other inbound): goods that come in without a purchase, such as goods found or
// returned from inside the company. No partner and no money; the audit adds each line's amount.
class Tfrm_other_input : public DocumentForm
{
    Q_OBJECT
public:
    explicit Tfrm_other_input(QWidget *parent = nullptr);
};

} // namespace tavomi
