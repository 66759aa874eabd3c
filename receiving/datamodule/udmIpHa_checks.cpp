// Business checks: denied goods, standard package, day closed, auction started.
#include "receiving/datamodule/udmIpHa_p.h"

#include "db/Query.h"
#include "common/FailureText.h"

using vln::db::Query;

namespace {

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

const TStdPackMemoRow* findMemo(const std::vector<TStdPackMemoRow>& memo, const QString& date, const QString& goodS,
                                const QString& specCd, const QString& pacgCd, double weight)
{
    for (const TStdPackMemoRow& m : memo)
        if (sameText(m.DtApply, date) && sameText(m.GoodS, goodS) && sameText(m.SpecCd, specCd)
            && sameText(m.PacgCd, pacgCd) && m.Weight == weight)
            return &m;
    return nullptr;
}

bool stdPackageAskable(const QString& date, const QString& goodS, const QString& specCd, const QString& pacgCd,
                       double weight)
{
    return date.size() == 8 && !goodS.isEmpty() && !specCd.isEmpty() && !pacgCd.isEmpty() && weight > 0;
}

QString checkFailure(const char* headline, const QString& detail)
{
    return vln::failureText(QString::fromUtf8(headline), detail);
}

} // namespace

void TdmIpHa::LoadDeniedGoods(const QString& code, const QString& date, TDeniedInfos& list)
{
    if (list.empty())
        list.resize(DeniedListSize);
    for (TDeniedInfo& e : list)
        e = TDeniedInfo{};

    QString column;
    if (code.size() == 9)
        column = QStringLiteral("PROD_CD");
    else if (code.size() == 12)
        column = QStringLiteral("CHULHAJA_ID");
    else
        return; // no code: the list stays empty (no list loaded)

    Query q(d->db, QStringLiteral("SELECT T.GOOD_S, T.TAG1 FROM SAADENYGOODS T WHERE T.%1 = :CODE_VALUE "
                                  "AND COALESCE(T.DT_DEL, :LIVE) = :LIVE2 "
                                  "AND :DT_VALUE BETWEEN T.DT_BEGIN AND T.DT_END "
                                  "AND T.TAG1 IN (:TAG_ITEM, :TAG_ALL)")
                       .arg(column));
    q.bindText(QStringLiteral(":CODE_VALUE"), code)
        .bindText(QStringLiteral(":LIVE"), QStringLiteral("0"))
        .bindText(QStringLiteral(":LIVE2"), QStringLiteral("0"))
        .bindText(QStringLiteral(":DT_VALUE"), date)
        .bindInt(QStringLiteral(":TAG_ITEM"), 0)
        .bindInt(QStringLiteral(":TAG_ALL"), 1);
    q.exec();
    size_t stored = 0;
    while (stored < list.size() && q.next()) {
        const QString goodS = q.text(0).trimmed();
        if (goodS.isEmpty())
            continue;
        list[stored++] = TDeniedInfo{goodS, int(q.integer(1))};
    }
    q.finish();
    if (stored == 0)
        list.front().GoodS = QStringLiteral(".");
}

std::optional<TPopResult> TdmIpHa::StdPackageMemo(const QString& date, const QString& goodS, const QString& specCd,
                                                  const QString& pacgCd, double weight) const
{
    if (!stdPackageAskable(date, goodS, specCd, pacgCd, weight))
        return TPopResult{};
    if (const TStdPackMemoRow* m = findMemo(d->stdPackMemo, date, goodS, specCd, pacgCd, weight)) {
        TPopResult r;
        r.Found = m->IsStd;
        r.Code = m->RPacg;
        return r;
    }
    return std::nullopt;
}

void TdmIpHa::CheckStdPackage(TPopResult& r, const QString& date, const QString& goodS, const QString& specCd,
                              const QString& pacgCd, double weight)
{
    if (std::optional<TPopResult> known = StdPackageMemo(date, goodS, specCd, pacgCd, weight)) {
        r = *known;
        return;
    }
    r = TPopResult{};
    Query q(d->db, QStringLiteral("SELECT GET_MAPPING_PACG(:M_PACG_CD) AS PACG_CD, "
                                  "F_IS_STD_PACG_CD(:DT_APPLY, :GOOD_S, :SPEC_CD, :PACG_CD, :WEIGHT) AS IS_STD FROM DUAL"));
    q.bindText(QStringLiteral(":M_PACG_CD"), pacgCd)
        .bindText(QStringLiteral(":DT_APPLY"), date)
        .bindText(QStringLiteral(":GOOD_S"), goodS)
        .bindText(QStringLiteral(":SPEC_CD"), specCd)
        .bindText(QStringLiteral(":PACG_CD"), pacgCd)
        .bindDouble(QStringLiteral(":WEIGHT"), weight);
    q.exec();
    if (!q.next())
        return; // no answer: asked again next time
    r.Found = int(q.integer(1));
    r.Code = q.text(0);
    d->stdPackMemo.push_back(TStdPackMemoRow{date, goodS, specCd, pacgCd, weight, r.Code, r.Found});
}

TCheckResult TdmIpHa::IsDayClosed(const QString& date, const QString& placeCd)
{
    const char* headline = "마감 여부를 확인할 수 없어 처리할 수 없습니다.";
    if (!ConnectDatabase(ConnStr))
        return TCheckResult{-1, checkFailure(headline, QString::fromUtf8("DB에 접속할 수 없습니다."))};
    try {
        Query q(d->db, QStringLiteral("SELECT c.DS_PLACE_C FROM SAACLOST c WHERE c.DT_WORK = :DT_WORK "
                                      "AND c.PLACE_CD = :PLACE_CD"));
        q.bindDate(QStringLiteral(":DT_WORK"), date).bindText(QStringLiteral(":PLACE_CD"), placeCd);
        q.exec();
        const QString v = q.next() ? q.text(0).toUpper() : QStringLiteral("N");
        return TCheckResult{v == QLatin1String("Y") ? 1 : 0, {}};
    } catch (const std::exception& e) {
        d->db.closeIfBroken();
        return TCheckResult{-1, checkFailure(headline, vln::db::errorText(e))};
    }
}

TCheckResult TdmIpHa::IsAuctionStarted(const QString& sheetNo)
{
    const char* headline = "경매 진행 여부를 확인할 수 없어 처리할 수 없습니다.";
    if (!ConnectDatabase(ConnStr))
        return TCheckResult{-1, checkFailure(headline, QString::fromUtf8("DB에 접속할 수 없습니다."))};
    try {
        // A flag counts only while its line exists; a NULL flag never counts.
        Query q(d->db, QStringLiteral("SELECT t.ORDER_SEQ FROM SBBSALEFLAG t WHERE t.SHEET_NO = :SHEET_NO "
                                      "AND t.NOTS <> :WAITING AND EXISTS (SELECT 1 FROM SBBSHETT d "
                                      "WHERE d.SHEET_NO = t.SHEET_NO AND d.ORDER_SEQ = t.ORDER_SEQ) LIMIT 1"));
        q.bindText(QStringLiteral(":SHEET_NO"), sheetNo).bindText(QStringLiteral(":WAITING"), QStringLiteral("0"));
        q.exec();
        return TCheckResult{q.next() ? 1 : 0, {}};
    } catch (const std::exception& e) {
        d->db.closeIfBroken();
        return TCheckResult{-1, checkFailure(headline, vln::db::errorText(e))};
    }
}
