// The producer list's one-column filter: "(f = v) or (f LIKE '%v%')".
#include "producer_reg/ProducerListModel.h"

#include <gtest/gtest.h>

TEST(ProducerListFilter, PercentAndUnderscoreAreLikeWildcards)
{
    TProducerListModel list;
    std::vector<TProducer> rows;
    for (const char* name : {"김영수", "김수", "김_수", "박%철", "김영수영", "Kim", "kim", ""}) {
        TProducer p;
        p[PC_PROD_CD] = QStringLiteral("1000010%1").arg(rows.size(), 2, 10, QLatin1Char('0'));
        p[PC_PROD_NM] = QString::fromUtf8(name);
        rows.push_back(p);
    }
    list.setRows(rows);
    const struct {
        const char* value;
        std::vector<const char*> names; // empty: nothing found, the list stays whole
    } cases[] = {
        {"김", {"김영수", "김수", "김_수", "김영수영"}},
        {"김_수", {"김영수", "김_수", "김영수영"}},     // '_' is one character
        {"김%수", {"김영수", "김수", "김_수", "김영수영"}}, // '%' any run
        {"%", {"김영수", "김수", "김_수", "박%철", "김영수영", "Kim", "kim"}},
        {"_", {"김영수", "김수", "김_수", "박%철", "김영수영", "Kim", "kim"}},
        {"영수영", {"김영수영"}},
        {"수_", {"김영수영"}},
        {"kim", {"kim"}},                               // case counts
        {"김영__", {"김영수영"}},
        {"이", {}},
        {"김___수", {}},
    };
    for (const auto& c : cases) {
        const bool found = list.applyFilter(PC_PROD_NM, QString::fromUtf8(c.value));
        EXPECT_EQ(found, !c.names.empty()) << c.value;
        QStringList shown, expected;
        for (int r = 0; r < list.rowCount(); ++r)
            shown << list.producer(r)[PC_PROD_NM];
        for (const char* n : c.names)
            expected << QString::fromUtf8(n);
        if (c.names.empty())
            EXPECT_EQ(list.rowCount(), int(rows.size())) << c.value;
        else
            EXPECT_EQ(shown, expected) << c.value;
    }
}
