// The two voucher templates (frReport1 with prices, frReport2 without them for
// the unnumbered lines) and the report data of one print: the blanked rows,
// their groups and the report variables.
#pragma once
#include "voucher_print/ReportEngine.h"
#include "voucher_print/VoucherGroups.h"

#include <vector>

// frReport1 (withPrices) or frReport2.
const rpt::TTemplate& VoucherTemplate(bool withPrices);

struct TVoucherVariables {
    QString S_YYYY, S_MM, S_DD;
    QString COMMNT;
};

// "［ 정가수의 매매 ］" when the job's text contains "정가수의", else empty.
QString FixedPriceComment(const QString& jobText);
// "SRF_<YYMMDD>_<job>" for the fruit market (1), "SRV_..." otherwise.
QString PrintTitle(quint16 placeNo, const QString& workDate, const QString& jobText);

class TVoucherSource : public rpt::TDataSource {
public:
    TVoucherSource(std::vector<TReportRow> rows, std::vector<THeaderSum> groups, TVoucherVariables vars);
    int rowCount() const override { return int(m_rows.size()); }
    QString groupKey(int row) const override;
    QVariant value(int row, const QString& name) const override;

    const std::vector<TReportRow>& rows() const { return m_rows; }
    const std::vector<THeaderSum>& groups() const { return m_groups; }

private:
    std::vector<TReportRow> m_rows;
    std::vector<THeaderSum> m_groups;
    TVoucherVariables m_vars;
    mutable int m_lastRow = -1;
    mutable TGroupValues m_lastValues;
};
