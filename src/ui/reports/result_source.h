#pragma once

#include "reports/analysis_result.h"
#include "ui/common/data_grid.h"

namespace tavomi {

// An analysis's result as the rows of a grid: read in place, sorted by an index, totalled exactly.
class ResultSource final : public GridSource
{
public:
    explicit ResultSource(reports::AnalysisResultPtr result)
        : m_result(std::move(result))
    {
    }

    int rows() const override { return m_result->rows(); }
    int column(const QString &field) const override { return m_result->column(field); }
    QVariant value(int row, int column) const override { return m_result->value(row, column); }
    double total(int column) const override { return m_result->total(column).toDouble(); }
    std::vector<std::uint32_t> order(int column, bool ascending) const override { return m_result->order(column, ascending); }

    const reports::AnalysisResult &result() const { return *m_result; }

private:
    reports::AnalysisResultPtr m_result;
};

} // namespace tavomi
